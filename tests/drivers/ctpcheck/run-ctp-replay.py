#!/usr/bin/env python3
"""Trace property sets against the core's batch checker.

For each generated model (Boolean, range and enumeration variables, an
input, nondeterministic transitions), ctpcheck has the BDD checker find
counterexamples to its LTL properties and relates the model's invariants
to them. Each trace is then replayed by a model of its own whose variables
take the trace's values state by state (a step counter selects them), with
the same invariants, and the core's batch run decides each one: "Trace T
falsifies Property P" must be printed exactly for the invariants the
replay finds false. The SAT and SMT checks must agree (SAT refuses to
check transitions without the Boolean model); the by-property
and XML reports must give the same pairs (the XML read back, with the
names of the named invariants); a second run with the same lists skips
the computation and repeats the report.

    run-ctp-replay.py CTPCHECK COREBATCH COUNT SEED
"""
import os
import random
import re
import shutil
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import served  # noqa: E402

VARS = ["x0", "x1", "x2", "r", "e"]
RANGES = {"r": "0..3", "e": "{lo, mid, hi}"}


def atom(rng):
    v = rng.choice(VARS)
    if v == "r":
        return f"r {rng.choice(['<', '>=', '!=', '='])} {rng.randint(0, 3)}"
    if v == "e":
        return f"e {rng.choice(['=', '!='])} {rng.choice(['lo', 'mid', 'hi'])}"
    return v if rng.random() < 0.5 else f"!{v}"


def invariant(rng):
    parts = [atom(rng) for _ in range(rng.randint(1, 3))]
    out = parts[0]
    for p in parts[1:]:
        out = f"({out} {rng.choice(['|', '&', '->'])} {p})"
    return out


def next_invariant(rng):
    """An invariant over a state, its input and its successor."""
    guard = atom(rng) if rng.random() < 0.5 else f"({atom(rng)} & {rng.choice(['i', '!i'])})"
    return f"({guard} -> next({atom(rng)}))"


def model(rng, invariants):
    lines = ["MODULE main", "VAR", "  x0 : boolean;", "  x1 : boolean;", "  x2 : boolean;",
             "  r : 0..3;", "  e : {lo, mid, hi};", "IVAR i : boolean;", "ASSIGN",
             "  init(r) := 0;", "  init(e) := lo;",
             "  next(r) := case i : (r + 1) mod 4; TRUE : {r, 0}; esac;",
             "  next(e) := case e = lo : {mid, hi}; e = mid : hi; TRUE : {lo, e}; esac;",
             f"  next(x0) := {atom(rng)} | i;",
             "  next(x1) := {TRUE, FALSE};",
             f"  next(x2) := {atom(rng)} xor x1;"]
    for j, inv in enumerate(invariants):
        lines.append(f"INVARSPEC NAME inv{j} := {inv}" if j % 2 else f"INVARSPEC {inv}")
    lines += [f"LTLSPEC G !({atom(rng)} & {atom(rng)})", f"LTLSPEC F G {atom(rng)}",
              f"LTLSPEC G F {atom(rng)}", f"LTLSPEC G ({atom(rng)} -> X {atom(rng)})"]
    return "\n".join(lines) + "\n"


def states(path):
    """The trace's states, each a dict of every variable's value (values
    left out of a state keep their previous one) with, as "i", the input
    that leads out of it (FALSE after the last state)."""
    out, current = [], {}
    for node in ET.parse(path).getroot().iter("node"):
        current["i"] = "FALSE"
        for value in node.iter("value"):
            current[value.get("variable")] = value.text.strip()
        out.append(dict(current))
    return out


def replay(trace, invariants, over_transitions=False):
    n = len(trace)
    lines = ["MODULE main", "VAR", f"  k : 0..{max(n - 1, 1)};"]
    lines += [f"  {v} : {RANGES.get(v, 'boolean')};" for v in VARS + ["i"]]
    lines += ["ASSIGN", "  init(k) := 0;", f"  next(k) := case k < {n - 1} : k + 1; TRUE : k; esac;"]
    for v in VARS + ["i"]:
        cases = " ".join(f"k = {s} : {trace[s][v]};" for s in range(n))
        lines.append(f"  {v} := case {cases} TRUE : {trace[-1][v]}; esac;")
    if over_transitions:
        # The last state has no successor: only the trace's transitions count.
        invariants = [f"(k < {n - 1} -> {inv})" for inv in invariants]
    lines += [f"INVARSPEC {inv}" for inv in invariants]
    return "\n".join(lines) + "\n"


def run(args, cwd):
    # corebatch replays every trace: one process of it serves them all.
    return served.run(args, cwd)


def run_ctpcheck(args, cwd):
    # Forty runs: one process of the driver serves them all.
    return served.run(args, cwd)


def relation_of(out):
    """Invariant indexes in model order, and the runs: each a list of
    report lines and the result."""
    body = out.split("-- relation\n", 1)[1]
    indexes = [int(m) for m in re.findall(r"^invariant (\d+)$", body, re.M)]
    body = re.sub(r"^invariant \d+\n", "", body, flags=re.M)
    runs = re.split(r"\nresult (\d+)\n", body)
    return indexes, [(runs[i], int(runs[i + 1])) for i in range(0, len(runs) - 1, 2)]


def one_model(ctpcheck, corebatch, rng, work):
    invariants = [invariant(rng) for _ in range(rng.randint(3, 5))]
    transitional = [next_invariant(rng) for _ in range(2)]
    invariants += transitional
    text = model(rng, invariants)
    with open(os.path.join(work, "m.smv"), "w") as f:
        f.write(text)

    def ctp(*flags):
        res = run_ctpcheck([ctpcheck, *flags, "m.smv", "t"], work)
        if res.returncode != 0:
            raise RuntimeError(f"ctpcheck {flags} failed:\n{res.stdout}\n{res.stderr}\n{text}")
        return relation_of(res.stdout)

    indexes, runs = ctp("-twice")
    traces = sorted(int(m.group(1)) for t in os.listdir(work)
                    if (m := re.fullmatch(r"t(\d+)\.xml", t)))
    want = set()
    def batch(trace, invariants, over_transitions=False):
        with open(os.path.join(work, "r.smv"), "w") as f:
            f.write(replay(trace, invariants, over_transitions))
        return run([corebatch, "-quiet", "r.smv"], work)

    plain = invariants[:-len(transitional)]
    for t in traces:
        trace = states(os.path.join(work, f"t{t}.xml"))
        res = batch(trace, plain)
        # The batch run orders its verdicts its own way: they are matched
        # by the invariant's text, which it prints as generated.
        verdicts = dict(re.findall(r"^-- invariant (.*)  is (true|false)$", res.stdout, re.M))
        if set(verdicts) != set(plain):
            raise RuntimeError(f"replay of trace {t}: {res.stdout}\n{res.stderr}")
        want |= {(t, indexes[j]) for j, inv in enumerate(plain) if verdicts[inv] == "false"}
        # One replay per invariant over transitions, whose text the batch
        # run prints in its own form.
        for j, inv in enumerate(transitional, len(plain)):
            res = batch(trace, [inv], True)
            verdict = re.findall(r"^-- invariant .*  is (true|false)$", res.stdout, re.M)
            if len(verdict) != 1:
                raise RuntimeError(f"replay of trace {t}: {res.stdout}\n{res.stderr}")
            if verdict[0] == "false":
                want.add((t, indexes[j]))

    failures = []

    def pairs(report, pattern, order):
        found = [tuple(int(x) for x in m) for m in re.findall(pattern, report, re.M)]
        return [(a, b) if order == "tp" else (b, a) for a, b in found]

    by_trace = r"^Trace (\d+) falsifies Property (\d+)$"
    first, second = runs
    got = pairs(first[0], by_trace, "tp")
    if set(got) != want or len(got) != len(want) or first[1] != 0:
        failures.append(f"by trace: {sorted(got)} but the replays give {sorted(want)}")
    if second[0] != "No new Properties or Traces, so skipping computation\n" + first[0]:
        failures.append(f"second run: {second[0]!r}")
    (smt_report, _), = ctp("-smt")[1]
    if sorted(pairs(smt_report, by_trace, "tp")) != sorted(got):
        failures.append(f"SMT: {smt_report}")
    (prop_report, _), = ctp("-k", "1")[1]
    if sorted(pairs(prop_report, r"^Property (\d+) is falsified by Trace (\d+)$", "pt")) != sorted(got):
        failures.append(f"by property: {prop_report}")
    (xml_report, _), = ctp("-k", "3")[1]
    root = ET.fromstring(xml_report)
    names = {indexes[j]: f"inv{j}" for j in range(len(invariants)) if j % 2}
    xml_pairs = []
    for node in root.findall("node"):
        p = int(node.findtext("propertyid"))
        xml_pairs.append((int(node.findtext("traceid")), p))
        if node.get("result") != "TRUE" or node.findtext("propertyname") != names.get(p):
            failures.append(f"XML node of property {p}: {ET.tostring(node)}")
    if sorted(xml_pairs) != sorted(got):
        failures.append(f"XML: {xml_report}")
    # Transitions are checked by SAT on the Boolean model only: without it
    # the run fails, and says why.
    res = run_ctpcheck([ctpcheck, "-no-boolean", "m.smv", "t"], work)
    message = "The boolean model must be built before checking transitions with SAT\n"
    if res.returncode != 1 or message not in res.stderr or "\nresult" in res.stdout:
        failures.append(f"without the Boolean model: {res.returncode}\n{res.stderr[-2000:]}")
    for f in failures:
        print(f"{f}\n{text}")
    return len(failures), len(want)


def main():
    ctpcheck, corebatch = (os.path.abspath(a) for a in sys.argv[1:3])
    count, seed = int(sys.argv[3]), int(sys.argv[4])
    rng = random.Random(seed)
    failures = pairs = 0
    for _ in range(count):
        work = tempfile.mkdtemp()
        try:
            bad, found = one_model(ctpcheck, corebatch, rng, work)
            failures += bad
            pairs += found
        finally:
            shutil.rmtree(work)
    print(f"{count} models, {pairs} falsifications, {failures} failures")
    # Models whose invariants no trace falsifies would prove nothing.
    return 1 if failures or pairs == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
