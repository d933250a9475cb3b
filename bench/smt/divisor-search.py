#!/usr/bin/env python3
"""Search cost of finding a divisor of a constant, in every bit-blasting mode.

    divisor-search.py DRIVER [--limit SECONDS] [--jobs N] [--widths W,W,...]
                      [--seeds K] [-o NAME=VALUE]...

For every width W (32,48,64,96,128 by default), K constants (3 by default)
and each of bvurem, bvsrem and bvsmod writes the script
(assert (= (OP C x) 0)) over a W-bit x, C an even constant with its top bit
set (negative in the signed forms), and runs DRIVER (the built smtlib-run)
on it under theory.bv.bit_blast_mode 0, 1 and 2, the -o options added, each
run killed after the limit (10 s by default), at most N at once (6 by
default, under nice). Every script is sat by construction (x = 1 divides
anything): an answer other than sat is wrong, printed, and the exit status
is 1. Prints, per operator and mode, the runs past the limit and the time of
all runs.

The circuits are small (the dividend's bits are constants) and the verdict
is easy for a good search: the clauses our eager engine builds for
(= (bvsmod C x) 0) at 128 bits, C = 226506144536957586836054502823099551502,
written out as DIMACS and given to cadical, are sat within 0.1 to 0.5 s
under either initial phase and every bit-blasting mode; ours runs past 20 s
in every mode. Ours here, the default widths and seeds, release build,
limit 10 s, six at once (load average 52 to 60 on 15 cores): 53 of 135
runs past the limit (bvsmod 29 of 45); under -o dpll.branching_initial_phase=1
33, -o dpll.branching_cache_phase=0 11, -o dpll.restart_strategy=1 47.

Resetting the saved phases from time to time does not do what giving up
phase saving does: resetting every saved phase to the initial one after
1000, 2000, 3000, ... more conflicts (each reset a restart) left 58 of 135
runs past the limit against 50 for the same build without it (load average
about 45); -o dpll.branching_cache_phase=1 left 54, and on the three
128-bit bvsmod scripts none of -o dpll.restart_strategy=2,
dpll.glucose_var_activity=true, dpll.glucose_learnt_minimization=true or
dpll.branching_random_frequency=0.05 answered within 10 s. The trouble is
shared by the other searches of this kind. On those clauses (smtlib-run
--write-cnf writes them out, bench/sat/dpll-dimacs runs our engine on them)
cdclsat-dimacs -no-elim also runs past 20 s in every mode, and cadical held
to its slowly decaying score order and saved or target phases, rephasing
included, past 30 s in modes 0 and 2 (1.7 s in mode 1); cadical's default
and our cdclsat-dimacs default get there through modes and variable
elimination that our engine does not have.
"""
import os
import random
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

USAGE = ("usage: divisor-search.py DRIVER [--limit SECONDS] [--jobs N] [--widths W,W,...] "
         "[--seeds K] [-o NAME=VALUE]...")
OPS = ("bvurem", "bvsrem", "bvsmod")
MODES = (0, 1, 2)


def fail():
    print(USAGE, file=sys.stderr)
    sys.exit(2)


def parse(argv):
    if not argv:
        fail()
    args = {"driver": argv[0], "limit": 10.0, "jobs": 6, "widths": [32, 48, 64, 96, 128],
            "seeds": 3, "opts": []}
    rest = argv[1:]
    try:
        while rest:
            flag, value, rest = rest[0], rest[1], rest[2:]
            if flag == "--limit":
                args["limit"] = float(value)
            elif flag == "--jobs":
                args["jobs"] = int(value)
            elif flag == "--widths":
                args["widths"] = [int(w) for w in value.split(",")]
            elif flag == "--seeds":
                args["seeds"] = int(value)
            elif flag == "-o":
                args["opts"] += ["-o", value]
            else:
                fail()
    except (IndexError, ValueError):
        fail()
    if args["limit"] <= 0 or args["jobs"] < 1 or min(args["widths"]) < 2:
        fail()
    return args


def constant(width, seed):
    rng = random.Random(width * 1000 + seed)
    return rng.randrange(2**(width - 1), 2**width) & ~1


def script(op, width, c):
    return (f"(set-logic QF_BV)\n(declare-fun x () (_ BitVec {width}))\n"
            f"(assert (= ({op} (_ bv{c} {width}) x) (_ bv0 {width})))\n(check-sat)\n")


def run(args, path, mode):
    cmd = ["nice", args["driver"]] + args["opts"] + ["-o", f"theory.bv.bit_blast_mode={mode}", path]
    start = time.monotonic()
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=args["limit"]).stdout
        answer = out.strip().splitlines()[-1] if out.strip() else "(no answer)"
    except subprocess.TimeoutExpired:
        answer = None
    return answer, time.monotonic() - start


def main():
    args = parse(sys.argv[1:])
    with tempfile.TemporaryDirectory() as work:
        jobs = []
        for width in args["widths"]:
            for seed in range(args["seeds"]):
                c = constant(width, seed)
                for op in OPS:
                    path = os.path.join(work, f"{op}-{width}-{seed}.smt2")
                    with open(path, "w") as f:
                        f.write(script(op, width, c))
                    jobs += [(op, width, seed, mode, path) for mode in MODES]
        with ThreadPoolExecutor(args["jobs"]) as pool:
            results = list(pool.map(lambda j: run(args, j[4], j[3]), jobs))
    wrong = 0
    late = {}
    spent = {}
    for (op, width, seed, mode, _), (answer, seconds) in zip(jobs, results):
        key = (op, mode)
        spent[key] = spent.get(key, 0.0) + seconds
        if answer is None:
            late[key] = late.get(key, 0) + 1
        elif answer != "sat":
            wrong += 1
            print(f"{op} width {width} seed {seed} mode {mode}: {answer}, expected sat")
    runs = len(args["widths"]) * args["seeds"]
    for op in OPS:
        for mode in MODES:
            key = (op, mode)
            print(f"{op} mode {mode}: {late.get(key, 0)} of {runs} past {args['limit']:g} s, "
                  f"{spent[key]:.1f} s")
    print(f"all: {sum(late.values())} of {len(jobs)} past the limit, "
          f"{sum(spent.values()):.1f} s, {wrong} wrong")
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
