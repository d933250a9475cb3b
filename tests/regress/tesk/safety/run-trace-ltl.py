#!/usr/bin/env python3
"""LTL formulas checked on stored traces against the core's batch checker:
each trace, as printed by tesk_show_traces, becomes a model whose only run
is its lasso, and tesk_check_ltlspec_on_trace must say a random formula
holds on the trace exactly when the batch checker finds it true of that
model. Boolean traces are checked by SAT, and a third of their formulas
by SMT as well (-i); integer traces always by SMT. A hybrid-time trace
shows its events between states: an event belongs to the step it leaves.

  run-trace-ltl.py TESK COREBATCH [SEED]
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# (specification, the check that stores the traces, names of the trace, the
# atoms of the formulas: the Boolean names, or predicates over the integer
# ones, and options: "events", the events among the names when the case
# runs in hybrid time; "trace", the trace asked (1 by default);
# "component", the component the formulas are given for (-c), with
# "reading", each atom as the trace's names say it)
CASES = [
    ("trace_wave.kyv", "tesk_check_validation_prop", ["x", "a.outp"], ["x", "a.outp"]),
    ("trace_inverter.kyv", "tesk_check_refinement", ["x", "a.outp", "b.outp"],
     ["x", "a.outp", "b.outp"]),
    ("trace_shift.kyv", "tesk_check_refinement", ["x", "a.o"],
     ["x = 0", "a.o = -1", "a.o >= x", "a.o + 1 < x", "a.o < 1"]),
    ("trace_event.kyv", "tesk_check_refinement", ["x", "a.outp", "e"],
     ["x", "a.outp", "e"], {"events": ["e"]}),
    # Wrap's formulas on a trace of its refinement in its second instance
    # over the whole architecture: read there, e is !x and o is w2's.
    ("trace_wrap.kyv", "tesk_check_refinement -w", ["x", "w1.l.u", "w2.l.u"], ["e", "o"],
     {"trace": 2, "component": "Wrap", "reading": {"e": "(!x)", "o": "w2.l.u"}}),
]
FORMULAS = 120


def formula(rng, atoms, depth):
    if depth == 0 or rng.random() < 0.2:
        return rng.choice(atoms)
    op = rng.choice(["!", "X", "F", "G", "&", "|", "->", "U"])
    if op in ("!", "X", "F", "G"):
        return "%s (%s)" % (op, formula(rng, atoms, depth - 1))
    return "((%s) %s (%s))" % (formula(rng, atoms, depth - 1), op,
                               formula(rng, atoms, depth - 1))


def lasso(shown, names, events):
    """The states of the trace and the index its loop starts at. The events
    printed before a state are read into the state before it, the one the
    transition leaves."""
    states, loop, current = [], None, {}
    for line in shown.splitlines():
        line = line.strip()
        if line == "-- Loop starts here":
            loop = len(states)
        elif line.startswith("-> State"):
            states.append(current)
            current = dict(current)
        else:
            # Over the whole architecture the system's inputs are the
            # environment's, outside its instance.
            m = re.match(r"(?:system_inst\.)?(\S+) = (TRUE|FALSE|-?\d+)$", line)
            if m and m.group(1) in names:
                current[m.group(1)] = m.group(2)
    states.append(current)
    states = states[1:]
    # The last state repeats the one the loop starts at (events aside: the
    # last state leaves by no transition).
    def kept(state):
        return {k: v for k, v in state.items() if k not in events}
    assert loop is not None and kept(states[-1]) == kept(states[loop]), (states, loop)
    return states[:-1], loop


def lasso_model(states, loop, names):
    n = len(states)
    text = "MODULE main\nVAR\n  s : 0..%d;\nASSIGN\n  init(s) := 0;\n" % max(n - 1, 1)
    text += "  next(s) := case s < %d : s + 1; TRUE : %d; esac;\nDEFINE\n" % (n - 1, loop)
    for name in names:
        cases = "".join("s = %d : %s; " % (i, st[name]) for i, st in enumerate(states))
        other = "FALSE" if states[0][name] in ("TRUE", "FALSE") else "0"
        text += "  %s := case %sTRUE : %s; esac;\n" % (name.replace(".", "_"), cases, other)
    return text


def main():
    tesk, corebatch = sys.argv[1], sys.argv[2]
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    failures = 0
    for kyv, check, names, atoms, *options in CASES:
        options = options[0] if options else {}
        events = options.get("events", [])
        time = [] if "events" in options else ["-tesk-discrete-time"]
        trace = options.get("trace", 1)
        given = " -c %s" % options["component"] if "component" in options else ""
        reading = options.get("reading", {})
        formulas = [formula(rng, atoms, 3) for _ in range(FORMULAS)]
        # Atoms read through the trace's names are Boolean ones.
        boolean = atoms == names or bool(reading)
        asked = [(p, how) for j, p in enumerate(formulas)
                  for how in ([""] + ([" -i"] if boolean and j % 3 == 0 else []))]
        work = tempfile.mkdtemp(prefix="tesk-trace-ltl-")
        try:
            shutil.copy(os.path.join(HERE, kyv), work)
            with open(os.path.join(work, "t.cmd"), "w") as f:
                # Only the trace shown after the check is read: the check may
                # have printed it too.
                f.write("%s -i %s\n!echo ==shown==\ntesk_show_traces %d\n" % (check, kyv, trace))
                f.write("!echo ==checks==\n")
                for p, how in asked:
                    f.write('tesk_check_ltlspec_on_trace%s%s -p "%s" %d\n' % (how, given, p, trace))
                f.write("quit\n")
            run = subprocess.run([tesk] + time + ["-quiet", "-source", "t.cmd"],
                                 cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                                 text=True, timeout=600)
            out = run.stdout
            # A check that set up a BDD machine as well warned that the
            # encodings were there already, and leaked one.
            if run.returncode != 0 or "already initialized" in out + run.stderr:
                print("%s: status %d\n%s%s" % (kyv, run.returncode, out[-2000:],
                                                run.stderr[-2000:]))
                failures += 1
                continue
            shown, _, checks = out.partition("==checks==")
            shown = shown.partition("==shown==")[2]
            verdicts = re.findall(r"is (not satisfied|satisfied) on trace", checks)
            if len(verdicts) != len(asked):
                print("%s: %d verdicts for %d formulas\n%s" % (kyv, len(verdicts),
                                                               len(formulas), out))
                failures += 1
                continue
            states, loop = lasso(shown, names, events)
            model = lasso_model(states, loop, names)
            dotted = re.compile(r"\b(%s)\b" % "|".join(re.escape(n) for n in names if "." in n))
            read = re.compile(r"\b(%s)\b" % "|".join(re.escape(a) for a in reading)) if reading else None
            for p in formulas:
                if read is not None:
                    p = read.sub(lambda m: reading[m.group(1)], p)
                model += "LTLSPEC %s\n" % dotted.sub(lambda m: m.group(1).replace(".", "_"), p)
            with open(os.path.join(work, "lasso.smv"), "w") as f:
                f.write(model)
            batch = subprocess.run([corebatch, "lasso.smv"], cwd=work, capture_output=True,
                                   text=True, timeout=120).stdout
            truths = re.findall(r"^-- specification .* is (true|false)$", batch, re.M)
            if len(truths) != len(formulas):
                print("%s: no batch verdicts\n%s" % (kyv, batch))
                failures += 1
                continue
            truth = dict(zip(formulas, truths))
            for (p, how), verdict in zip(asked, verdicts):
                if (verdict == "satisfied") != (truth[p] == "true"):
                    print("%s: %s is %s on the trace%s, %s on its lasso" % (
                        kyv, p, verdict, how, truth[p]))
                    failures += 1
        finally:
            shutil.rmtree(work)
    print("%d formulas, %d disagreements" % (FORMULAS * len(CASES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
