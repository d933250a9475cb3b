#!/usr/bin/env python3
"""Scenario feasibility through the scenario driver, with verdicts known by
construction, every witness replayed on the model's own semantics, and the
refusals.

    run-scenario-cases.py SCENARIO DATA_DIR

meet.zemo: p and q meet on go once p's clock has reached 2; p may then do
done once, q ack once. A witness must be a run of that model (each step a
stutter, a timed step moving a clock and its continuous variable by the
same delta >= 0, or a guarded discrete event), end with equal clocks, and
show each process's events in the order of its sequence.
"""
import os
import re
import subprocess
import sys
import tempfile
from fractions import Fraction

PROCS = {
    "p": {"cont": "p.x", "bools": ["p.gone", "p.over"], "events": ["go", "done"]},
    "q": {"cont": "q.y", "bools": ["q.met", "q.acked"], "events": ["go", "ack"]},
}
STUTTER = "__senvil_stutter__"


def number(text):
    text = text.strip()
    if text.startswith("f'"):
        text = text[2:]
    return Fraction(text)


def parse_trace(out):
    """The witness's states and the inputs leading into each (full maps)."""
    states, inputs = [], []
    current, kind = None, None
    for line in out.splitlines():
        m = re.match(r"\s*-> (State|Input): \d+\.\d+ <-", line)
        if m:
            kind = m.group(1)
            if kind == "State":
                current = dict(states[-1]) if states else {}
                states.append(current)
            else:
                current = dict(inputs[-1]) if inputs else {}
                inputs.append(current)
            continue
        m = re.match(r"\s+(\S+) = (\S+)$", line)
        if m and current is not None:
            current[m.group(1)] = m.group(2)
    return states, inputs


def replay(out, expected_events):
    """Empty when the witness is a run of meet.zemo through the scenario,
    else what is wrong."""
    states, inputs = parse_trace(out)
    if len(states) < 2 or len(inputs) != len(states) - 1:
        return f"no witness trace ({len(states)} states, {len(inputs)} inputs)"
    first = states[0]
    for name, proc in PROCS.items():
        if number(first[proc["cont"]]) != 0 or number(first[name + ".time"]) != 0:
            return f"{name} does not start at 0"
        if any(first[b] != "FALSE" for b in proc["bools"]):
            return f"{name} does not start with its flags clear"
    seen = {name: [] for name in PROCS}
    for i, step in enumerate(inputs):
        before, after = states[i], states[i + 1]
        if (step["p.EVENT"] == "go") != (step["q.EVENT"] == "go"):
            return f"step {i + 1}: go not taken together"
        for name, proc in PROCS.items():
            event = step[name + ".EVENT"]
            cont, time = proc["cont"], name + ".time"
            moved = number(after[cont]) - number(before[cont])
            elapsed = number(after[time]) - number(before[time])
            kept = all(after[b] == before[b] for b in proc["bools"])
            if event in (STUTTER, "timed"):
                if not kept or moved != elapsed or elapsed < 0:
                    return f"step {i + 1}: {name} {event} breaks its frame or flow"
                if event == STUTTER and elapsed != 0:
                    return f"step {i + 1}: {name} lets time pass while stuttering"
                continue
            if moved != 0 or elapsed != 0:
                return f"step {i + 1}: {name} moves on a discrete event"
            flag, done_flag = proc["bools"]
            if event == "go":
                if before[flag] != "FALSE" or (name == "p" and number(before[cont]) < 2):
                    return f"step {i + 1}: {name} takes go unguarded"
                if after[flag] != "TRUE" or after[done_flag] != before[done_flag]:
                    return f"step {i + 1}: {name} go updates wrongly"
            else:
                if before[flag] != "TRUE" or before[done_flag] != "FALSE":
                    return f"step {i + 1}: {name} takes {event} unguarded"
                if after[done_flag] != "TRUE" or after[flag] != before[flag]:
                    return f"step {i + 1}: {name} {event} updates wrongly"
            seen[name].append(event)
    last = states[-1]
    if number(last["p.time"]) != number(last["q.time"]):
        return "the witness does not end in a synchronised state"
    if seen != expected_events:
        return f"events {seen}, expected {expected_events}"
    return ""


SCENARIO_ORDER = {"p": ["go", "done"], "q": ["go", "ack"]}
MISSING_STEP = "The network of (async) discrete processes must be built before!"
GLOBAL_TIME = "The monitor construction works only when using local time semantic!\n"

# (arguments before the files, scenario, verdict, error text, status)
CASES = [
    ([], "meet.scn", "feasible", "", 0),
    (["-g"], "meet.scn", "feasible", "", 0),
    ([], "done_first.scn", "-- scenario early has no witness up to bound 50\n", "", 0),
    (["-g"], "done_first.scn", "-- scenario early has no witness up to bound 50\n", "", 0),
    ([], "unmatched.scn", "-- scenario lonely has no witness up to bound 50\n", "", 0),
    (["-g"], "unmatched.scn", "", "Inconsistent MS structure\n", 1),
    (["-t", "global"], "meet.scn", "", GLOBAL_TIME, 1),
    (["-t", "none"], "meet.scn", "", MISSING_STEP, 1),
    ([], "no_esmc.scn", "", "No EMSC defined in the scenario!\n", 1),
    ([], "EMPTY", "", "Parser error", 1),
    (["-o", "/nonexistent/dir/m.smv"], "meet.scn", "",
     'Unable to open file "/nonexistent/dir/m.smv".\n', 1),
]


def main():
    driver, data = sys.argv[1], sys.argv[2]
    model = os.path.join(data, "meet.zemo")
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        empty = os.path.join(tmp, "empty.scn")
        open(empty, "w").close()
        written = os.path.join(tmp, "mono.smv")
        cases = CASES + [(["-o", written], "meet.scn", "", "", 0)]
        for args, scn, verdict, err, status in cases:
            path = empty if scn == "EMPTY" else os.path.join(data, scn)
            run = subprocess.run([driver] + args + [model, path], capture_output=True, text=True,
                                 timeout=300)
            what = " ".join(args + [scn])
            problems = []
            if run.returncode != status:
                problems.append(f"status {run.returncode}, expected {status}")
            if err and err not in run.stderr:
                problems.append(f"stderr lacks {err!r}")
            if verdict == "feasible":
                if "-- scenario meeting is feasible\n" not in run.stdout:
                    problems.append("not reported feasible")
                else:
                    bad = replay(run.stdout, SCENARIO_ORDER)
                    if bad:
                        problems.append("witness: " + bad)
            elif verdict and run.stdout != verdict:
                problems.append(f"stdout {run.stdout!r}")
            if args[:1] == ["-o"] and status == 0:
                text = open(written).read()
                if not text.startswith("-- ") or "MODULE main" not in text or \
                        "INVARSPEC\n NAME meeting :=" not in text:
                    problems.append("written model lacks MODULE main or the invariant")
            if problems:
                failures += 1
                print(f"FAIL {what}: " + "; ".join(problems))
                print(run.stdout[-2000:], run.stderr[-2000:])
    print(f"{len(cases) - failures} of {len(cases)} cases pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
