#!/usr/bin/python3
"""Consistency of contracts over constant powers against z3.

For each family below and each exponent n from 1 to N, a component whose
one contract guarantees always (phi) over real ports a and b: the steps
are independent, so the contract is consistent exactly when phi is
satisfiable, which z3 (python3-z3) decides. Each tesk given runs
tesk_check_consistency in discrete time; an answer other than z3's is a
wrong verdict, a time-out or error is undecided. Prints, per tesk, the
wrong and undecided cases and the total time; with --cases, one line per
case on the standard error.

    bench/tesk/pow-diff.py [--timeout S] [--jobs J] N TESK [TESK ...]

Record. N = 64, timeout 10 s, 512 cases: the build that expanded a power
into one product per unit of the exponent had no wrong verdict, 64
undecided (big at 47, 53, 61; two from 4) and 594 s in all; with the
squares of the exponent's bits multiplied from the lowest, no wrong
verdict, 59 undecided (two from 6) and 307 s. Squaring from the highest
bit instead left grow undecided at every odd n from 5 (N = 16).
"""
import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import time

import z3

FAMILIES = {
    "graph": ("b = pow(a, {n})", lambda a, b, n: b == a**n),
    "negative": ("pow(a, {n}) < 0", lambda a, b, n: a**n < 0),
    "one_neg": ("pow(a, {n}) = 1 and a < 0", lambda a, b, n: z3.And(a**n == 1, a < 0)),
    "zero": ("pow(a, {n}) = 0 and a != 0", lambda a, b, n: z3.And(a**n == 0, a != 0)),
    "grow": ("pow(a, {m}) > pow(a, {n}) and a > 0 and a < 1",
             lambda a, b, n: z3.And(a**(n + 1) > a**n, a > 0, a < 1)),
    "shrink": ("pow(a, {m}) < pow(a, {n}) and a > 0 and a < 1",
               lambda a, b, n: z3.And(a**(n + 1) < a**n, a > 0, a < 1)),
    "big": ("pow(a, {n}) > 1 and a > -1 and a < 1",
            lambda a, b, n: z3.And(a**n > 1, a > -1, a < 1)),
    "two": ("b = pow(a, {n}) and b = {p} and a > 0",
            lambda a, b, n: z3.And(b == a**n, b == 2**n, a > 0)),
}


def oracle(family, n):
    a, b = z3.Reals("a b")
    s = z3.Solver()
    s.set("timeout", 20000)
    s.add(FAMILIES[family][1](a, b, n))
    r = s.check()
    return "sat" if r == z3.sat else "unsat" if r == z3.unsat else "unknown"


def run(tesk, family, n, timeout, scratch):
    work = tempfile.mkdtemp(dir=scratch)
    phi = FAMILIES[family][0].format(n=n, m=n + 1, p=2**n)
    with open(os.path.join(work, "f.kyv"), "w") as f:
        f.write("COMPONENT system\n  INTERFACE\n    INPUT PORT a: real;\n"
                "    OUTPUT PORT b: real;\n    CONTRACT c\n      assume: TRUE;\n"
                f"      guarantee: always ({phi});\n")
    with open(os.path.join(work, "f.cmd"), "w") as f:
        f.write("set on_failure_script_quits 1\ntesk_check_consistency -i f.kyv\nquit\n")
    start = time.time()
    try:
        p = subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "f.cmd"], cwd=work,
                           capture_output=True, text=True, timeout=timeout,
                           env=dict(os.environ, HOME=work, LC_ALL="C"))
        out = p.stdout + p.stderr
        verdict = ("sat" if "all the contracts are consistent" in out else
                   "unsat" if "is not satisfiable" in out else "error")
    except subprocess.TimeoutExpired:
        verdict = "timeout"
    return verdict, time.time() - start


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--timeout", type=float, default=10)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--cases", action="store_true")
    ap.add_argument("n", type=int)
    ap.add_argument("tesk", nargs="+")
    args = ap.parse_args()
    cases = [(f, n) for f in FAMILIES for n in range(1, args.n + 1)]
    truth = {c: oracle(*c) for c in cases}
    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as ex:
        futures = {(t, c): ex.submit(run, t, *c, args.timeout, scratch)
                   for t in args.tesk for c in cases}
        res = {k: f.result() for k, f in futures.items()}
    unknown = sum(v == "unknown" for v in truth.values())
    for t in args.tesk:
        wrong = [c for c in cases if res[(t, c)][0] in ("sat", "unsat")
                 and truth[c] != "unknown" and res[(t, c)][0] != truth[c]]
        undecided = [c for c in cases if res[(t, c)][0] not in ("sat", "unsat")]
        total = sum(res[(t, c)][1] for c in cases)
        print(f"{t}: {len(cases)} cases, {len(wrong)} wrong, {len(undecided)} undecided, "
              f"{total:.1f} s in all; z3 unknown on {unknown}")
        for c in wrong:
            print(f"  WRONG {c[0]} n = {c[1]}: {res[(t, c)][0]}, z3 {truth[c]}")
        for f in FAMILIES:
            ns = [n for g, n in undecided if g == f]
            if ns:
                print(f"  {f}: undecided at n = {ns}")
    if args.cases:
        for c in cases:
            cols = " ".join(f"{res[(t, c)][0]}:{res[(t, c)][1]:.2f}" for t in args.tesk)
            print("CASE", c[0], c[1], truth[c], cols, file=sys.stderr)


main()
