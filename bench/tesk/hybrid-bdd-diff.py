#!/usr/bin/python3
"""The BDD engine against the default engine (k-zeno) in hybrid time, on
random specifications over integer ports.

A system with an integer input x and output y is refined by one component
that copies its input (always o = i); the system's contract is random: an
assumption and a guarantee built from one-step predicates over x (or y)
with always, in the future, then and the Boolean connectives. In hybrid
time x keeps its value while time passes and then reads across discrete
steps only, so the verdicts differ from discrete time's; the BDD engine
must give the default engine's verdict on every check the default engine
decides. Bounded model checking, when asked, may only bound what both
prove and must refute what both refute.

Seeds 380581 to 380600 (release build), twice: 5 specifications each, in
turn plain, bmc, bmc at depth 4 and plain, then 15 each with the turn
shifted by one: 0 disagreements in 400 specifications.

Seeds 381211 to 381230 (release build): 10 specifications each, with bmc
for the odd seeds: 0 disagreements in 200 specifications.

Not part of the test suite:

    bench/tesk/hybrid-bdd-diff.py build/release/tesk [count] [seed] [bmc|-] [depth]

The contract formulas nest up to depth operators (3 by default).

Seeds 1, 2 (with bmc) and 3, 25, 60 and 80 specifications: 0 disagreements
in 330 checks; before elapses and discrete steps were encoded for integer
ports, 3, 1 and 1 specifications disagreed (four of them OK where the
default engine refutes). Seeds 4 to 8, 200 specifications each (7 and 8
with bmc): 0 disagreements in 2,000 checks. Depths 6 to 8, 1,300
specifications (seeds 40002, 40006; with bmc 40003, 40007, 44400): 0
disagreements in 2,599 checks. Seeds 347300 to 347389, 347720 to
347729 and 347750 to 347759 (3,400 specifications, depths 3 to 8, half
with bmc): 0 disagreements in 6,799 checks.

Seeds 349907 (40 specifications, bmc, depth 4), 349916 (100, depth 6),
349935 (100, bmc, depth 8), 349945 (150, bmc, depth 5), 349955 (150,
depth 7) and 349970 (150, bmc, depth 6), every run by the release build
and by a clang build with the undefined-behaviour checks, outputs
compared: 0 disagreements in 1,380 checks.

Seeds 381911 to 381930 (release build): 40 specifications each, bmc for
the odd seeds, depth 4 to 8 by seed modulo 5; then 18 of these seeds again
(partly on the revision that switches BDD reordering on in hybrid time),
60 each, bmc for the even seeds: 0 disagreements in 1,880 specifications.

Seeds 382611 to 382630 (release build): 40 specifications each, bmc for
the odd seeds, depth 4 to 8 by seed modulo 5; then 80 each, bmc for the
even seeds: 0 disagreements in 2,400 specifications.

Seeds 382841 to 382860 (release build): 40 specifications each, bmc for
the odd seeds, depth 4 to 8 by seed modulo 5; then 80 each, bmc for the
even seeds: 0 disagreements in 2,400 specifications.

Seeds 383481 to 383500 (release build): 40 specifications each, bmc for
the odd seeds, depth 4 to 8 by seed modulo 5; then 80 each, bmc for the
even seeds, the depth turn shifted by one: 0 disagreements in 2,400
specifications.

Seeds 383734 to 383766 (release build): 5 specifications each, bmc for
the odd seeds; then 15 each, bmc for the even seeds: 0 disagreements in
660 specifications (1,320 checks).

Seeds 384416 to 384435 (release build): 8 specifications each, bmc for the
odd seeds; then 15 each, bmc for the even seeds: 0 disagreements in 460
specifications (920 checks).
Seeds 85951 to 86000 (release build, 600 s limit each), after the SMT
solver's simplifier and if-then-else caches, the bit-vector clause
conversion's gate encodings, IC3's cubes of distinct literals and the
refiner's fallback to interpolation were merged: 10 specifications each,
bmc for the odd seeds, depth 4 to 8 by seed modulo 5; then 40 each, bmc
for the even seeds, the depth turn shifted by one; then 30 each, bmc for
the odd seeds, the depth turn shifted by two: 0 disagreements in 4,000
specifications (8,000 checks), no time-out (the slowest seed 6 s). On the
sanitizer build 85951, 85956, 85958, 85961, 85966 and 85967, 5 each with
bmc at depth 5: 0 disagreements, no sanitizer report.

Seeds 86001 to 86050 (release build): 10 specifications each, bmc for the
odd seeds, depth 4 to 8 by seed modulo 5; then 40 each, bmc for the even
seeds, the depth turn shifted by one; then 30 each, bmc for the odd
seeds, the depth turn shifted by two; every eighth seed on the sanitizer
build, 5 each with bmc at depth 5; and every other seed, 20 each by the
first turns, with the revision that lets the BDD engine's runs pass
through open intervals: 0 disagreements in 4,535 specifications (9,064
checks), no sanitizer report. (The formulas here have no previously,
which the fault of engine-diff seed 86073 needed.)

Seeds 385401 to 385440 (release build), after the BDD engine's hybrid runs
began to pass through open intervals (the state that marks the interval)
and the SMT IC3's preimage to project only the step literals its
transition needs: 10 specifications each, bmc for the odd seeds, depth 4
to 8 by seed modulo 5; then 40 each, bmc for the even seeds, the depth
turn shifted by one; then 30 each, bmc for the odd seeds, the depth turn
shifted by two; then 20 each, bmc for the even seeds, depth 6 to 8 by
seed modulo 3; and every eighth seed on the sanitizer build, 5 each with
bmc at depth 5: 0 disagreements in 4,025 specifications (8,048 checks),
no time-out (the slowest seed 14 s), no sanitizer report.

Seeds 86101 to 86200 (release build): 10 specifications each, bmc for the
odd seeds, depth 4 to 8 by seed modulo 5; then 30 each, bmc for the even
seeds, the depth turn shifted by one; then 20 each, bmc for the odd
seeds, depth 6 to 8 by seed modulo 3; and every tenth seed on the
sanitizer build, 5 each with bmc at depth 5: 0 disagreements in 6,050
specifications, no time-out (the slowest seed 18 s), no sanitizer report.

Seeds 86201 to 86400 (release build): 10 specifications each, bmc for the
odd seeds, depth 4 to 8 by seed modulo 5; then 30 each, bmc for the even
seeds, the depth turn shifted by one; then 20 each, bmc for the odd
seeds, depth 6 to 8 by seed modulo 3; then 20 each, bmc for the even
seeds, the depth turn shifted by two; on the sanitizer build every tenth
seed 5 each with bmc at depth 5, every fifth 5 each with bmc by the first
depth turn, and every tenth from 86203, 5 each without bmc: 0
disagreements in 16,200 specifications (32,393 checks), no time-out (the
slowest seed 7 s), no sanitizer report.

Seeds 86401 to 86600 (release build): 10 specifications each, bmc for the
odd seeds, depth 4 to 8 by seed modulo 5; then 30 each, bmc for the even
seeds, the depth turn shifted by one; and the seeds ending in 5 on the
sanitizer build, 10 each by the first turns: 0 disagreements in 8,000
specifications (15,998 checks) and 200 on the sanitizer build, no
time-out (the slowest seed 6 s), no sanitizer report.

Seeds 86601 to 86800 (release build, with the revision that lifts a choice
reading a temporal formula out of its atom): 10 specifications each, bmc
for the even seeds, depth 4 to 8 by seed plus one modulo 5; and 21 of these
seeds on the sanitizer build (86601, 86606, 86611, 86625 and every tenth
from 86635 to 86795), 10 each by the same turn: 0 disagreements in 2,000
specifications (3,999 checks) and 210 on the sanitizer build, no time-out
(the slowest seed 3 s), no sanitizer report.

Seeds 86801 to 87000 (release build): 10 specifications each, bmc for the
odd seeds, depth 4 to 8 by seed plus two modulo 5; and 86801 to 86810 and
86901 to 86910 on the sanitizer build, 10 each by the same turn: 0
disagreements in 2,000 specifications (3,998 checks) and 200 on the
sanitizer build, no time-out (the slowest block of ten seeds 19 s), no
sanitizer report.

Seeds 87001 to 87200 (release build): 10 specifications each, bmc for the
odd seeds, depth 4 to 8 by seed modulo 5; and every tenth seed from 87005 to
87195 on the sanitizer build, 10 each by the same turn: 0 disagreements in
2,000 specifications (4,000 checks) and 200 on the sanitizer build, no
time-out (the slowest block of ten seeds 22 s), no sanitizer report.

Seeds 87201 to 87400 (release build): 10 specifications each, bmc for the
odd seeds, depth 4 to 8 by seed modulo 5; and every tenth seed from 87205
to 87395 on the sanitizer build, 10 each by the same turn: 0 disagreements
in 2,000 specifications (4,000 checks) and 200 on the sanitizer build, no
time-out (the slowest seed 3 s), no sanitizer report.

Seeds 87401 to 87560 (release build): 10 specifications each, bmc for the
odd seeds, depth 4 to 8 by seed modulo 5; and 87405, 87415, 87425 and 87435
on the sanitizer build, 10 each by the same turn: 0 disagreements in 1,600
specifications (3,200 checks) and 40 on the sanitizer build, no time-out,
no sanitizer report.

Seeds 87561 to 87800 (release build): 10 specifications each, bmc for the
odd seeds, depth 4 to 8 by seed modulo 5; and the seeds ending in 5 from
87565 to 87795 on the sanitizer build, 10 each by the same turn: 0
disagreements in 2,400 specifications (4,799 checks) and 240 on the
sanitizer build (480 checks), no time-out, no sanitizer report.

Seeds 87801 to 87900 (release build), three times: 10 specifications each,
bmc for the odd seeds and depth 4 to 8 by seed modulo 5, then 10 each with
bmc for the even seeds and depth 4 to 8 by seed plus two modulo 5, then 10
each with bmc for the odd seeds and depth 4 to 8 by seed plus four modulo
5; and the seeds ending in 5 on the sanitizer build, 10 each by the first
turn: 0 disagreements in 3,000 specifications (6,000 checks) and 100 on the
sanitizer build, no time-out (the slowest seed 7 s), no sanitizer report.

Seeds 87901 to 88000 (release build), three times: 10 specifications each,
bmc for the odd seeds and depth 4 to 8 by seed modulo 5, then bmc for the
even seeds and depth 4 to 8 by seed plus two modulo 5, then (87901 to 87963
before it was stopped for time) bmc for the odd seeds and depth 4 to 8 by
seed plus four modulo 5: 0 disagreements in 2,630 specifications (5,260
checks), no time-out (the slowest seed 10 s).

Seeds 88001 to 88200 (release build), three times: 10 specifications each,
bmc for the odd seeds and depth 4 to 8 by seed modulo 5; then 20 each, bmc
for the even seeds and depth 4 to 8 by seed plus three modulo 5; then 10
each, bmc for the even seeds and depth 4 to 8 by seed plus one modulo 5;
and 88005, 88015, ..., 88095 on the sanitizer build by the first turn: 0
disagreements in 8,000 specifications (15,997 checks compared) and 100 on
the sanitizer build, no time-out (the slowest seed 37 s), no sanitizer
report. One check of seed 88137 (first pass, specification 1) the default
engine left BOUND OK where the BDD engine proves it: IC3's bound (-k, 10
by default); with -k 20 it is OK in 0.2 s.
"""
import os
import random
import re
import subprocess
import sys
import tempfile

from teskrun import usage_status

SPEC = """COMPONENT system
  INTERFACE
    INPUT PORT x: integer;
    OUTPUT PORT y: integer;
    CONTRACT c
      assume: {assume};
      guarantee: {guarantee};
  REFINEMENT
    SUB a : Copy;
    CONNECTION a.i := x;
    CONNECTION y := a.o;
    CONTRACT c REFINEDBY a.k;
COMPONENT Copy
  INTERFACE
    INPUT PORT i: integer;
    OUTPUT PORT o: integer;
    CONTRACT k
      assume: true;
      guarantee: always o = i;
"""


def atom(rng, port):
    return f"{port} {rng.choice(['=', '!=', '<', '>='])} {rng.randint(0, 2)}"


def formula(rng, port, depth):
    if depth == 0 or rng.random() < 0.25:
        return atom(rng, port)
    kind = rng.choice(["always", "in the future", "then", "and", "or", "->", "not"])
    if kind in ("and", "or", "->"):
        return (f"({formula(rng, port, depth - 1)} {kind} "
                f"{formula(rng, port, depth - 1)})")
    if kind == "not":
        return f"!({formula(rng, port, depth - 1)})"
    return f"{kind} ({formula(rng, port, depth - 1)})"


def verdicts(tesk, work, engine):
    """The verdict of each check, in order: OK, NOT OK, BOUND OK or ?."""
    with open(os.path.join(work, "run.cmd"), "w") as f:
        f.write(f"tesk_check_refinement -i spec.kyv {engine}\nquit\n")
    run = subprocess.run([tesk, "-quiet", "-source", "run.cmd"], cwd=work,
                         capture_output=True, text=True, timeout=600)
    found = []
    for line in run.stdout.splitlines():
        m = re.search(r"\[(OK|NOT OK|BOUND OK)[],]", line)
        if m is not None:
            found.append(m.group(1))
    # A run that stops gives fewer verdicts, or none: keep that visible.
    if run.returncode != 0:
        found.append(f"exit status {run.returncode}")
    return found


def main():
    usage = "usage: hybrid-bdd-diff.py TESK [COUNT] [SEED] [bmc|-] [DEPTH]"
    status = usage_status(usage, __doc__, 1)
    if status is not None:
        return status
    tesk = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    with_bmc = len(sys.argv) > 4 and sys.argv[4] == "bmc"
    depth = int(sys.argv[5]) if len(sys.argv) > 5 else 3
    rng = random.Random(seed)
    disagreements = 0
    compared = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(count):
            spec = SPEC.format(assume=formula(rng, "x", depth),
                               guarantee=formula(rng, "y", depth))
            with open(os.path.join(work, "spec.kyv"), "w") as f:
                f.write(spec)
            default = verdicts(tesk, work, "")
            bdd = verdicts(tesk, work, "-a bdd")
            bmc = verdicts(tesk, work, "-a bmc") if with_bmc else default
            bad = (not default or len(default) != len(bdd) or len(default) != len(bmc)
                   or any(v.startswith("exit") for v in default + bdd + bmc))
            for d, b, m in zip(default, bdd, bmc):
                if d not in ("OK", "NOT OK"):
                    continue
                compared += 1
                bad = bad or b != d
                bad = bad or (d == "OK" and m == "NOT OK") or (d == "NOT OK" and m != "NOT OK")
            if bad:
                disagreements += 1
                print(f"spec {n}: default {default} bdd {bdd} bmc {bmc}\n{spec}")
    print(f"{count} specifications, {compared} checks compared, "
          f"{disagreements} disagreements")
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
