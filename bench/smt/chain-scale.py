#!/usr/bin/env python3
"""Model cost of long array write chains, ours beside z3.

    chain-scale.py DRIVER [MAX-N] [--descending] [--limit SECONDS]

For N = 100, 200, 400, ... up to MAX-N (6400 by default) writes the script
(assert (= a_i (store a_(i-1) i v_i))) for i = 1..N, then (check-sat) and
(get-value ((select a_N 1))), and runs DRIVER (the built smtlib-run) and
z3 on it. Prints per N both times, their ratio and our growth since the
previous N; with --descending the indices run from N down to 1. A run over
the limit (120 s by default) is printed as such and ends the series.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

USAGE = "usage: chain-scale.py DRIVER [MAX-N] [--descending] [--limit SECONDS]"


def fail():
    print(USAGE, file=sys.stderr)
    sys.exit(1)


def script(n, descending):
    lines = ["(set-logic QF_ALIA)"]
    lines += [f"(declare-fun a{i} () (Array Int Int))" for i in range(n + 1)]
    lines += [f"(declare-fun v{i} () Int)" for i in range(1, n + 1)]
    for i in range(1, n + 1):
        k = n + 1 - i if descending else i
        lines.append(f"(assert (= a{i} (store a{i - 1} {k} v{i})))")
    lines += ["(check-sat)", f"(get-value ((select a{n} 1)))"]
    return "\n".join(lines) + "\n"


def timed(cmd, limit):
    start = time.monotonic()
    try:
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=limit, check=False)
    except subprocess.TimeoutExpired:
        return None
    return time.monotonic() - start


def main():
    args = sys.argv[1:]
    descending = "--descending" in args
    args = [a for a in args if a != "--descending"]
    limit = 120.0
    if "--limit" in args:
        i = args.index("--limit")
        if i + 1 >= len(args):
            fail()
        try:
            limit = float(args[i + 1])
        except ValueError:
            fail()
        del args[i:i + 2]
    if not args or len(args) > 2:
        fail()
    driver = args[0]
    try:
        max_n = int(args[1]) if len(args) == 2 else 6400
    except ValueError:
        fail()
    if max_n <= 0 or limit <= 0:
        fail()
    z3 = shutil.which("z3")
    print(f"{'N':>6} {'ours s':>9} {'z3 s':>9} {'ratio':>7} {'growth':>7}")
    previous = None
    n = 100
    with tempfile.TemporaryDirectory() as tmp:
        while n <= max_n:
            path = os.path.join(tmp, f"chain{n}.smt2")
            with open(path, "w") as f:
                f.write(script(n, descending))
            ours = timed([driver, path], limit)
            theirs = timed([z3, path], limit) if z3 else None
            if ours is None:
                print(f"{n:>6} {'>' + str(limit):>9}")
                break
            z3_text = f"{theirs:9.3f}" if theirs is not None else f"{'-':>9}"
            ratio = f"{ours / theirs:7.2f}" if theirs else f"{'-':>7}"
            growth = f"{ours / previous:7.2f}" if previous else f"{'-':>7}"
            print(f"{n:>6} {ours:9.3f} {z3_text} {ratio} {growth}", flush=True)
            previous = max(ours, 1e-3)
            n *= 2


if __name__ == "__main__":
    main()
