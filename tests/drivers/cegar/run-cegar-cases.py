#!/usr/bin/env python3
"""The cegar driver's verdicts on models whose answers are known by
construction, its bounds, refusals and precision files.

usage: run-cegar-cases.py CEGAR DATA_DIR
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import served  # noqa: E402

CEGAR, DATA = sys.argv[1], sys.argv[2]
failures = []


def run(args, model):
    # Some twenty runs: one process of the driver serves them all.
    p = served.run([CEGAR] + args + [os.path.join(DATA, model)])
    verdicts = [" ".join(l.split()) for l in p.stdout.splitlines() if l.startswith("-- cegar: ")]
    return p.returncode, verdicts, p.stdout, p.stderr


def expect(what, got, want):
    if got != want:
        failures.append("%s: got %r, want %r" % (what, got, want))


# x counts 0..10: x <= 10 holds, x < 10 fails at the 11th state.
for mode in ("itp", "wp"):
    status, verdicts, out, _ = run(["-r", mode], "counter.smv")
    expect("counter " + mode, (status, verdicts),
           (0, ["-- cegar: x <= 10 is true", "-- cegar: x < 10 is false"]))
    expect("counter %s trace ends at 10" % mode, out.rstrip().splitlines()[-1].strip(), "x = 10")
# The hybrid engine's machines are the SMT engine's: the same verdicts by
# weakest preconditions, with the same trace.
status, verdicts, out, _ = run(["-e", "hybrid", "-r", "wp"], "counter.smv")
expect("counter hybrid wp", (status, verdicts),
       (0, ["-- cegar: x <= 10 is true", "-- cegar: x < 10 is false"]))
expect("counter hybrid wp trace ends at 10", out.rstrip().splitlines()[-1].strip(), "x = 10")
# The unsat core learns only known predicates on x < 10.
for engine in ("brox", "hybrid"):
    expect("counter uc " + engine, run(["-e", engine, "-r", "uc"], "counter.smv")[:2],
           (0, ["-- cegar: x <= 10 is true", "-- cegar: x < 10 has no verdict"]))
for bound in ("0", "1"):
    expect("counter bound " + bound, run(["-n", bound], "counter.smv")[:2],
           (0, ["-- cegar: x <= 10 is true", "-- cegar: x < 10 has no verdict"]))

# x stays at 3 while b is false: the universal property is refuted, the
# existential one refused.
for engine in ("brox", "hybrid"):
    status, verdicts, _, err = run(["-e", engine, "-r", "uc"], "universal.smv")
    expect("universal " + engine, (status, verdicts),
           (1, ["-- cegar: AG (x < 3 | AX x = 0) is false", "-- cegar: refused EF x = 3"]))
    expect("universal message " + engine, "not in the universal fragment of CTL" in err, True)

# A 3-bit word counting on b: w = 5 is reached, and from 0 it may stay 0
# for ever. Both engines of finite models find it by interpolation; the
# other modes have no precondition or one-time atom of the word's steps.
# The hybrid engine finds it too: its words are finite-domain atoms.
for engine in ("brox", "bdd", "hybrid"):
    expect("words " + engine, run(["-e", engine, "-r", "itp"], "words.smv")[:2],
           (0, ["-- cegar: G (w = 0ud3_0 -> F w != 0ud3_0) is false",
                "-- cegar: w != 0ud3_5 is false"]))

# x > 0 from x = 1 counting down: initially a; a stays or falls, !a stays.
HYBRID = [
    [], ["-o", "qe.hybrid.partitioning_enabled=1"],
    ["-o", "qe.hybrid.backjumping_enabled=1"],
    ["-o", "qe.hybrid.partitioning_enabled=1", "-o", "qe.hybrid.backjumping_enabled=1",
     "-o", "qe.hybrid.dagostino_enabled=1"],
]
for args in [["-q", alg] for alg in ("fm", "lw", "allsmt")] + [["-e", "hybrid"] + h for h in HYBRID]:
    out = run(["-m"] + args, "countdown.smv")[2].splitlines()
    expect("countdown " + " ".join(args), out, ["INIT 1", "TRANS 0 0", "TRANS 1 0", "TRANS 1 1"])

# The precision written after a run reads back into a new run unchanged.
with tempfile.TemporaryDirectory() as tmp:
    first, second = os.path.join(tmp, "a.prec"), os.path.join(tmp, "b.prec")
    run(["-r", "itp", "-w", first], "counter.smv")
    run(["-r", "itp", "-p", first, "-w", second], "counter.smv")
    with open(first) as a, open(second) as b:
        expect("precision round trip", b.read(), a.read())

for f in failures:
    print("FAIL " + f)
sys.exit(1 if failures else 0)
