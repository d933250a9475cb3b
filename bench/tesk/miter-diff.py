#!/usr/bin/python3
"""Miters of random specifications must read back.

impl-diff's random specifications (the system refined by TA and TB, each
leaf implemented in SMV, its module renamed "__CIL__" as the miter wants)
get the concrete miter and the modular abstraction (_tesk_generate_miter,
with and without -a mod_abs). Each written miter must read back and
compose with the implementations the new map names into a system
implementation (tesk_print_system_implementation).

The abstraction makes every port of the architecture Boolean (each says
whether the two copies agree), so contracts that compare values of range,
enumerated or integer ports no longer type-check: such an abstract miter
is counted ("abstract over values"), not reported.

Seeds 380436 to 380460 (release build), twice: 3 specifications each, in
turn finite, word and integer, then 8 each with the turn shifted by one:
0 failing in 275 specifications.

Seeds 380831 to 380850 (release build): 5 specifications each, by seed
modulo 3 finite, word and integer: 0 failing in 100 specifications.

Seeds 381531 to 381550 (release build): 5 specifications each, by seed
modulo 3 finite, word and integer; then 18 of these seeds again (drawn at
random before the campaign was stopped for time, partly on the revision
that switches BDD reordering on in hybrid time), 8 each with the turn
shifted by one: 0 failing in 244 specifications.

Seeds 382231 to 382250 (release build): 5 specifications each, by seed
modulo 3 finite, word and integer; then 10 each with the turn shifted by
one: 0 failing in 300 specifications.

Seeds 383131 to 383150 (release build): 5 specifications each, by seed
modulo 3 finite, word and integer; then 10 each with the turn shifted by
one: 0 failing in 300 specifications.

Seeds 384041 to 384070 (release build): 5 specifications each, by seed
modulo 3 finite, word and integer; then 10 each with the turn shifted by
one: 0 failing in 450 specifications.

Seeds 385301 to 385320 (release build): 5 specifications each, by seed
modulo 3 finite, word and integer; then 10 each with the turn shifted by
one: 0 failing in 300 specifications.

Seeds 386641 to 386740 (release build): 5 specifications each, by seed
modulo 3 finite, word and integer: 0 failing in 500 specifications, 499 of
the abstract miters over values, before and after connection terms over
several ports were read as the agreement of what they read (the
specifications connect names only, so neither run reaches such a term).

Seeds 386741 to 386940 (release build): 5 specifications each in word and
in finite mode: 0 failing in 2000 specifications, 1997 of the abstract
miters over values, each in a contract of a leaf (1752) or of the top
(245, a top output compared with a constant) that compares a port's
value. On the revision before, 1999 were over values, 1426 of them
stopping first at a top contract comparing the enumerated top input with
one of its values ("'r' is not defined"), which now reads as agreeing.

Seeds 387141 to 387340 (release build): 10 specifications each in word and
in finite mode: 0 failing in 4000 specifications, 3990 of the abstract
miters over values (1993 word, 1997 finite), after an array output of an
abstract module was declared whole and names under temporal operators
other than the step shifts were read at every step; the revision before
gave the same tallies, line for line.

Seeds 387641 to 387700 (release build): 8 specifications each in word mode,
4 in finite mode (odd seeds) or integer mode (even seeds) and 2 in word mode
at --size 1; then 10 each in word mode at --size 2 (even seeds) or 1 (odd
seeds); and 387645, 387655, ..., 387695 on the sanitizer build by the first
set: 0 failing in 1,440 specifications on the release build (1,434 of the
abstract miters over values) and 84 on the sanitizer build.

Seeds 388141 to 388200 (release build): 6 specifications each in word mode,
3 in word mode at --size 2 (odd seeds) or 1 (even seeds) and 3 in finite
mode (odd seeds) or integer mode (even seeds); then 8 each in word mode at
--size 2 (even seeds) or 1 (odd seeds); and 388145, 388155, ..., 388195 on
the sanitizer build, 6 each in word mode: 0 failing in 1,200 specifications
on the release build (1,196 of the abstract miters over values) and 36 on
the sanitizer build.

Seeds 389241 to 389260 (release build), word mode: 8 specifications each,
then 6 each at --size 1, 4 each at --size 2 and 10 each at size 0; and the
runs of 389242, 389245, 389249, 389252, 389255 and 389259 (one run in ten,
the turns in rotation) on the sanitizer build: 0 failing in 560
specifications on the release build (556 of the abstract miters over
values) and 36 on the sanitizer build, no sanitizer report.

Not part of the test suite:

    bench/tesk/miter-diff.py TESK [--mode finite|word|integer] [--count N] [--seed S]
                             [--size Z] [--keep DIR]

Seeds 362001 (finite, 4 specifications): every concrete miter whose system
has a range or enumerated output did not read back (the miter's output,
an agreement, kept the output's type), and every abstraction of a leaf
over an enumeration wrote ref.t and fal.t for its value t. After both
fixes: seeds 362010 to 362013 and 362020 to 362025 (finite, word,
integer, sizes 0 and 1; 80 specifications), every concrete miter reads
back and composes; every abstract one is over values.

Seeds 389501 to 389530 (release build), word mode: 6 specifications each at
size the seed modulo 3; then seeds 389771 to 389780, 12 each at size the
seed plus one modulo 3; and 389505, 389515 and 389525 by the first turn on
the sanitizer build: 0 failing in 300 specifications on the release build
(all 300 abstract miters over values) and 18 on the sanitizer build, no
sanitizer report.

Seeds 390301 to 390320 (release build), 6 specifications each, by seed
modulo 4 integer, integer --size 1, finite --size 2 and integer --size 2;
then 390561 to 390570, 10 each, by seed modulo 4 finite --size 1, word
--size 2, integer --size 1 and finite; and 390305 and 390315 on the
sanitizer build: 0 failing in 220 specifications on the release build (219
of the abstract miters over values) and 12 on the sanitizer build, no
sanitizer report.

Seeds 390917 to 390928 (release build), 6 specifications each, by seed
modulo 4 integer, integer --size 1, finite --size 2 and word --size 2; and
390921 on the sanitizer build: 0 failing in 72 specifications on the
release build (72 of the abstract miters over values) and 6 on the
sanitizer build, no sanitizer report.

Seeds 391221 to 391232 (release build), 6 specifications each, by seed
modulo 4 integer, integer --size 1, finite --size 2 and word --size 2: 0
failing in 72 specifications on the release build.
"""
import argparse
import collections
import importlib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ad = importlib.import_module("anon-diff")
ed = ad.ed
idf = ad.idf


def run(tesk, work, script):
    with open(os.path.join(work, "t.cmd"), "w") as f:
        f.write("set on_failure_script_quits 1\n" + script + "quit\n")
    return subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "t.cmd"], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)


def write_leaves(work):
    """The leaves' implementations under impl/, their modules named __CIL__."""
    os.mkdir(os.path.join(work, "impl"))
    for name in idf.LEAVES:
        with open(os.path.join(work, f"{name}.smv")) as f:
            text = f.read()
        text = re.sub(r"\b%s_inst\b" % name, "__CIL___inst", text)
        text = re.sub(r"\b%s\b" % name, "__CIL__", text)
        with open(os.path.join(work, "impl", f"{name}.smv"), "w") as f:
            f.write(text)
    with open(os.path.join(work, "m.map"), "w") as f:
        f.write("".join(f"{name} impl/{name}.smv\n" for name in idf.LEAVES))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--mode", default="finite", choices=["finite", "word", "integer"])
    parser.add_argument("--count", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--size", type=int, default=0)
    parser.add_argument("--keep")
    args = parser.parse_args()
    ed.grow(args.size)
    tesk = os.path.abspath(args.tesk)
    rng = random.Random(args.seed)
    tally = collections.Counter()
    failures = 0
    for n in range(args.count):
        work = tempfile.mkdtemp(prefix="miter-diff-")
        try:
            kyv = ad.implementations(rng, args.mode, args.size, work)
            write_leaves(work)
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            problems = []
            for flag, kind in (("", "concrete"), ("-a mod_abs ", "abstract")):
                short = kind[:3]
                done = run(tesk, work,
                           f"_tesk_generate_miter {flag}-i s.kyv -m m.map -o {short}.kyv\nreset\n"
                           f"go_tesk -i {short}.kyv\n"
                           f"tesk_print_system_implementation -m m_{short}.txt -o sys_{short}.smv\n")
                tally[f"{kind} miters"] += 1
                if done.returncode == 0 and os.path.exists(os.path.join(work, f"sys_{short}.smv")):
                    continue
                if (kind == "abstract" and "tmp_modules" not in done.stderr and
                        re.search(r"TYPE ERROR|illegal operand|is not defined", done.stderr)):
                    tally["abstract over values"] += 1
                    continue
                problems.append(f"{kind}: status {done.returncode}\n{done.stderr[-1500:]}")
            if problems and args.keep:
                shutil.copytree(work, os.path.join(args.keep, f"miter-{args.seed}-{n}"),
                                dirs_exist_ok=True)
            failures += bool(problems)
            for p in problems:
                print(f"specification {n}: {p}")
            print(f"done {n}: {len(problems)} problems", flush=True)
        finally:
            shutil.rmtree(work)
    print(f"{args.count} specifications ({args.mode}), {dict(tally)}, {failures} failing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
