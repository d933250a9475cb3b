#!/usr/bin/python3
"""Refinement and validation verdicts of the BDD engine in discrete time, the
backward Emerson-Lei algorithm against the forward one, on the random
specifications of engine-diff.py.

The forward algorithm ("set oreg_justice_emptiness_bdd_algorithm EL_fwd")
builds no counterexample, so only the verdicts are compared. It is also the
fast one on the tableau products of deep formulas over signed words: a
reduction of seed 83210 word --signed --wide --size 3 takes 19 s backward
and 3 s forward, a slightly larger one over 400 s against 20 s.

Seeds 380556 to 380580 (release build), twice: 3 specifications each, in
turn finite, word --signed, finite --wide, word --async and finite --size
1, then 8 each with the turn shifted by one; then every other seed, 4
each at --size 2 (finite --wide, word --signed --wide): 0 disagreements
in 327 specifications.

Seeds 381181 to 381210 (release build): 5 specifications each, finite and
word by turns, by seed modulo 3 plain, --wide and --async: 0 disagreements
in 150 specifications.

Seeds 381881 to 381910 (release build): 5 specifications each, finite and
word by turns, by seed modulo 3 plain, --wide and --async; then 25 of
these seeds again (drawn at random before the campaign was stopped for
time, partly on the revision that switches BDD reordering on in hybrid
time), 8 each: 0 disagreements in 350 specifications.

Seeds 382581 to 382610 (release build): 5 specifications each, finite and
word by turns, by seed modulo 3 plain, --wide and --async; then 10 each
with both turns shifted by one: 0 disagreements in 450 specifications.

Seeds 383451 to 383480 (release build): 5 specifications each, finite and
word by turns, by seed modulo 3 plain, --wide and --async; then 10 each
with both turns shifted by one: 0 disagreements in 450 specifications.

Seeds 384391 to 384415 (release build): 5 specifications each, word for
the even seeds and finite for the odd, by seed modulo 3 plain, --wide and
--async; then 10 each with the second turn shifted by one: 0 disagreements
in 375 specifications.

Seeds 385201 to 385225 (release build): 5 specifications each, word for
the even seeds and finite for the odd, by seed modulo 3 plain, --wide and
--async; then 10 each with both turns shifted by one: 0 disagreements in
375 specifications.

Not part of the test suite:

    bench/tesk/el-diff.py TESK [--mode finite|word] [--count N] [--seed S]
                          [--size Z] [--wide] [--signed] [--async] [--keep DIR]

Seeds 83410 to 83415 (finite and word, sizes 1 and 2, with --signed, --wide
and --async) and 83430 to 83432 (sizes 2 and 3): 145 specifications, 0
disagreements. Seeds 84140 to 84143 (finite and word, sizes 0 and 1,
--wide, --signed): 28 specifications, 0 disagreements.

Seeds 386377 to 386394 (release build): 8 specifications each, by seed
modulo 5 finite, word --size 1, finite --size 2 --async, word --signed
--wide and finite --size 1 --wide; then 24 each with the turn shifted by
one, 16 each shifted by two and 8 each shifted by three; then 3 each of
the seeds ending in 5 (the first turn), 0 (the third) and 3 and 8 (the
fourth) on the sanitizer build: 0 disagreements in 1,008 specifications on
the release build and 21 on the sanitizer build.

Seeds 389151 to 389180 (release build): 8 specifications each, by seed
modulo 5 finite, word --size 1, finite --size 2 --async, word --signed
--wide and finite --size 1 --wide; then 16 each with the turn shifted by
one and 8 each shifted by two; then the runs of 389152, 389155, 389159,
389162, 389165, 389169, 389172, 389175 and 389179 (one run in ten, the
turns in rotation) on the sanitizer build: 0 disagreements in 960
specifications on the release build and 96 on the sanitizer build, no
sanitizer report.

Seeds 389651 to 389660 (release build), --mode word --wide --async, 5
specifications each; then 389655 on the sanitizer build: 0 disagreements or
failures in 50 specifications on the release build and 5 on the sanitizer
build, no sanitizer report.

Seeds 390451 to 390460 (release build), --mode finite, 5 specifications
each, --async on odd seeds and --wide --signed on even ones; then 390591
to 390595, --mode word, 8 each, --async --signed on odd seeds and --wide
on even ones; and 390455 on the sanitizer build: 0 disagreements or
failures in 90 specifications on the release build and 5 on the sanitizer
build, no sanitizer report.

Seeds 391051 to 391060 (release build), 5 specifications each, --mode word
--async on odd seeds and --mode finite --wide --signed on even ones; and
391055 on the sanitizer build: 0 disagreements or failures in 50
specifications on the release build and 5 on the sanitizer build, no
sanitizer report.

Seeds 391161 to 391170 (release build), 5 specifications each, --mode word
--async on odd seeds and --mode finite --wide --signed on even ones: 0
disagreements or failures in 50 specifications on the release build.
"""
import argparse
import importlib.util
import os
import random
import subprocess
import sys
import tempfile

ALGORITHMS = ("EL_bwd", "EL_fwd")


def load_engine_diff():
    here = os.path.dirname(os.path.abspath(__file__))
    loader = importlib.util.spec_from_file_location("engine_diff",
                                                    os.path.join(here, "engine-diff.py"))
    module = importlib.util.module_from_spec(loader)
    loader.loader.exec_module(module)
    return module


def verdicts(ed, tesk, work, algorithm):
    """(refinement verdicts, validation verdicts) of ALGORITHM, or an error text."""
    script = "set on_failure_script_quits 1\n"
    for what, command in (("r", "tesk_check_refinement"), ("v", "tesk_check_validation_prop")):
        script += (f"set oreg_justice_emptiness_bdd_algorithm {algorithm}\n"
                   f"{command} -i s.kyv -a bdd -f xml_no_text -o {what}-{algorithm}.xml\nreset\n")
    with open(os.path.join(work, f"{algorithm}.cmd"), "w") as f:
        f.write(script + "quit\n")
    try:
        run = subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", f"{algorithm}.cmd"],
                             cwd=work, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             timeout=600)
    except subprocess.TimeoutExpired:
        return f"{algorithm}: tesk ran out of time (600 s)"
    r, v = (os.path.join(work, f"{what}-{algorithm}.xml") for what in ("r", "v"))
    if run.returncode != 0 or not (os.path.exists(r) and os.path.exists(v)):
        return f"{algorithm}: tesk failed (status {run.returncode}):\n{run.stderr[-3000:]}"
    return ed.verdicts(r)[0], ed.validation_verdicts(v)[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--mode", default="finite", choices=["finite", "word"])
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--size", type=int, default=0)
    parser.add_argument("--wide", action="store_true")
    parser.add_argument("--signed", action="store_true")
    parser.add_argument("--async", dest="asynchronous", action="store_true")
    parser.add_argument("--keep", help="directory for the specifications that disagree")
    args = parser.parse_args()
    ed = load_engine_diff()
    ed.SIGNED = args.signed
    ed.grow(args.size)
    tesk = os.path.abspath(args.tesk)
    rng = random.Random(args.seed)
    compared = disagreements = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            kyv = ed.random_spec(rng, args.mode, args.asynchronous, args.wide, args.size)[0]
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            found = {a: verdicts(ed, tesk, work, a) for a in ALGORITHMS}
            problem = next((x for x in found.values() if isinstance(x, str)), None)
            if problem is None and found["EL_bwd"] == found["EL_fwd"]:
                compared += 1
                continue
            disagreements += 1
            print(f"specification {n}: "
                  + (problem or f"backward {found['EL_bwd']}, forward {found['EL_fwd']}"))
            if args.keep:
                os.makedirs(args.keep, exist_ok=True)
                with open(os.path.join(args.keep, f"{args.seed}-{n}.kyv"), "w") as f:
                    f.write(kyv)
    print(f"{args.count} specifications ({args.mode}), {compared} alike, "
          f"{disagreements} with disagreements or failures")
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
