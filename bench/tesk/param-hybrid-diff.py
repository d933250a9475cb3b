#!/usr/bin/python3
"""Parametric refinement in hybrid time against verdicts known by
construction.

Each case is an array of n stages (n a parameter between 1 and 1 to 3)
whose step adds at most 1 to the slope of its continuous input and passes
an event on only after its input's. The stages form a chain (stage i reads
stage i - 1) or a fan (every stage reads the system's input); the system
assumes der(x) <= A and guarantees der(y) <= K of the last stage's output,
and, now and then, that its output event follows the input event. The
refinement holds for n exactly when A + n <= K (chain) or A + 1 <= K
(fan). tesk_check_param_refinement must say OK when it holds for every n,
NOT OK with the valid region FALSE when it holds for none, and otherwise
NOT OK with a valid region that holds exactly for the n that refine.

With --arrays the stages' outputs are the elements of an array of
continuous ports, the guarantee reading its last one.

The parametric connections become choices on n inside derivatives and
over events. Seed 348030 (12 cases): 3 wrong verdicts, NOT OK for every n
of refinements that hold, while a derivative of a choice was an input of
its own in a discrete step and an event in a case choice was read in
continuous steps. With both mended: 0 in 57 cases (seeds 348030 to
348033).

Seeds 83902 (12 cases), 83904 (40), 83921 (60), 83940 (80) and 84000
(60), each run by the release build and by a clang build with the
undefined-behaviour checks, outputs compared: 0 wrong verdicts, the
builds' outputs alike.

Not part of the test suite:

    bench/tesk/param-hybrid-diff.py TESK [--count N] [--seed S] [--arrays]

Seeds 87921 to 87930 (release build), 20 cases each, --arrays on odd
seeds, then 40 each, --arrays on even seeds: 0 wrong verdicts in 600
cases.

Seeds 88191 to 88200 (release build), 20 cases each, --arrays on odd
seeds, then 20 each, --arrays on even seeds: 0 wrong verdicts in 400
cases.

Seeds 88461 to 88480 (release build), 20 cases each, --arrays on odd
seeds, then 20 each, --arrays on even seeds: 0 wrong verdicts in 800
cases.

Seeds 89096 to 89115 (release build), 20 cases each, --arrays on odd
seeds, then 40 each, --arrays on even seeds, then 6 each of 89100 and
89107 (--arrays) on the sanitizer build: 0 wrong verdicts in 1,212 cases.

Seeds 385631 to 385650 (release build), after the BDD engine's hybrid runs
began to pass through open intervals: 10 cases each, --arrays on odd
seeds, then 30 each, --arrays on even seeds: 0 wrong verdicts in 800
cases.

Seeds 89276 to 89375 (release build), 20 cases each, --arrays on odd
seeds, then 20 each, --arrays on even seeds, then 6 each of every tenth
seed on the sanitizer build (--arrays on 89286, 89306, 89326, 89346 and
89366): 0 wrong verdicts in 4,060 cases, no sanitizer report.

Seeds 89667 to 89688 (release build), 60 cases each, --arrays on odd seeds
(runs of 20 and 40 drew the first of them again), then 5 each of the seeds
ending in 5, 0, 3 and 8 on the sanitizer build: 0 wrong verdicts in 1,320
cases on the release build and 45 on the sanitizer build, no sanitizer
report.

Seeds 89876 to 89900 (release build), 20 cases each, --arrays on odd
seeds, then 20 each, --arrays on even seeds, then 20 each of 89885 and
89895 (--arrays) on the sanitizer build: 0 wrong verdicts in 1,000 cases
on the release build and 40 on the sanitizer build, no sanitizer report.

Seeds 90151 to 90175 (release build), 20 cases each, --arrays on even
seeds; then 20 each of 90151, 90161 and 90171 on the sanitizer build: 0
wrong verdicts in 500 cases on the release build and 60 on the sanitizer
build, no sanitizer report.

Seeds 90351 to 90375 (release build), 20 cases each, --arrays on even seeds;
then 20 each of 90355, 90365 and 90375 on the sanitizer build: 0 wrong
verdicts in 500 cases on the release build and 60 on the sanitizer build, no
sanitizer report.

Seeds 90651 to 90675 (release build), 20 cases each, --arrays on even seeds;
then 20 of 90655 on the sanitizer build: 0 wrong verdicts in 500 cases on the
release build and 20 on the sanitizer build, no sanitizer report.

Seeds 91031 to 91050 (release build), 20 cases each, --arrays on even
seeds; then 20 each of 91035 and 91045 on the sanitizer build: 0 wrong
verdicts in 400 cases on the release build and 40 on the sanitizer build,
no sanitizer report.

Seeds 91241 to 91260 (release build), 20 cases each, --arrays on even
seeds; then 20 each of 91245 and 91255 on the sanitizer build: 0 wrong
verdicts in 400 cases on the release build and 40 on the sanitizer build,
no sanitizer report.

Seeds 91701 to 91715 (release build), 20 cases each, --arrays on even
seeds; then 20 each of 91705 and 91715 on the sanitizer build: 0 wrong
verdicts in 300 cases on the release build and 40 on the sanitizer build,
no sanitizer report.

Seeds 91779 to 91786 (release build), 20 cases each, --arrays on even
seeds; then 20 of 91781 on the sanitizer build: 0 wrong verdicts in 160
cases on the release build and 20 on the sanitizer build, no sanitizer
report.

Seeds 91801 to 91900 (release build), 6 cases each, --arrays on odd seeds,
after the outer iterative operators of parametric obligations were
expanded first and the fresh index names numbered per model: 0 wrong
verdicts in 600 cases.

Seeds 91945 to 91954 (release build), 20 cases each, --arrays on even
seeds: 0 wrong verdicts in 200 cases on the release build.

Seeds 92301 to 92360 (release build), 20 cases each, --arrays on odd
seeds, then 40 each, --arrays on even seeds, then 20 each, --arrays on
even seeds; then 20 each of 92330 and 92335 on the sanitizer build: 0
wrong verdicts in 4,800 cases on the release build and 40 on the
sanitizer build, no sanitizer report.
"""
import argparse
import os
import random
import re
import sys
import tempfile

import teskrun

STAGE = """COMPONENT Acc
  INTERFACE
    INPUT PORT inp : continuous;
    INPUT PORT ev : event;
    OUTPUT PORT outp : continuous;
    OUTPUT PORT fo : event;
    CONTRACT step
      assume: TRUE;
      guarantee: always (der(outp) <= der(inp) + 1) and always (fo -> ev);
"""


def specification(a, k, hi, events, chain, arrays):
    y = "ys[n - 1]" if arrays else "y"
    guarantee = f"always (der({y}) <= {k})" + (" and always (f -> e)" if events else "")
    output = ("OUTPUT PORT ys : array n of continuous" if arrays else "OUTPUT PORT y : continuous")
    connection = ("ys[i] := r[i].outp for 0 <= i < n" if arrays else "y := r[n - 1].outp")
    source = ("r[i].inp := r[i - 1].outp", "r[i].ev := r[i - 1].fo") if chain else (
        "r[i].inp := x", "r[i].ev := e")
    return f"""COMPONENT system
  INTERFACE
    PARAMETER n : integer;
    PARAMETER ASSUMPTIONS n >= 1 & n <= {hi};
    INPUT PORT x : continuous;
    INPUT PORT e : event;
    {output};
    OUTPUT PORT f : event;
    CONTRACT c
      assume: always (der(x) <= {a});
      guarantee: {guarantee};
  REFINEMENT
    SUB r : array (n) of Acc;
    CONNECTION r[0].inp := x;
    CONNECTION r[0].ev := e;
    CONNECTION {source[0]} for 1 <= i < n;
    CONNECTION {source[1]} for 1 <= i < n;
    CONNECTION {connection};
    CONNECTION f := r[n - 1].fo;
    CONTRACT c REFINEDBY r[i].step for 0 <= i < n;
{STAGE}"""


def region_holds(text, n):
    """The printed region (comparisons of n, &, |, !, TRUE, FALSE) at n."""
    expr = re.sub(r"!(?!=)", " not ", text)
    expr = re.sub(r"(?<![<>!=])=(?!=)", "==", expr)
    expr = expr.replace("&", " and ").replace("|", " or ")
    return bool(eval(expr, {"n": n, "TRUE": True, "FALSE": False}))


VERDICT = re.compile(r'implementation of "c"\.\.\. \[(OK|NOT OK|BOUND OK)\]')
VALID = re.compile(r"\[OK with the following assumption '(.*?)'\]")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--arrays", action="store_true")
    args = parser.parse_args()
    tesk = os.path.abspath(args.tesk)
    rng = random.Random(args.seed)
    wrong = 0
    with tempfile.TemporaryDirectory() as work:
        for case in range(args.count):
            a, k, hi = rng.randint(0, 2), rng.randint(0, 5), rng.randint(1, 3)
            events, chain = rng.random() < 0.5, rng.random() < 0.5
            kyv = specification(a, k, hi, events, chain, args.arrays)
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            holds = {n: a + (n if chain else 1) <= k for n in range(1, hi + 1)}
            run, _ = teskrun.run_command(
                tesk, work, "set counter_examples 0\ntesk_check_param_refinement -i s.kyv -C c",
                discrete=False)
            m = VERDICT.search(run.stdout)
            got = m.group(1) if m else f"no verdict (status {run.returncode})"
            valid = VALID.search(run.stdout)
            if all(holds.values()):
                right = got == "OK"
            elif not any(holds.values()):
                right = got == "NOT OK" and (valid is None or valid.group(1) == "FALSE")
            else:
                right = got == "NOT OK" and valid is not None and all(
                    region_holds(valid.group(1), n) == h for n, h in holds.items())
            if not right:
                wrong += 1
                print(f"case {case}: {got}, valid region "
                      f"{valid.group(1) if valid else None}, holds for {holds}\n{kyv}")
            print(f"done {case}", flush=True)
    print(f"{args.count} cases (seed {args.seed}), {wrong} wrong verdicts")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
