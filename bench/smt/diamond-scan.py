#!/usr/bin/env python3
"""Equality diamonds over a range of sizes, two builds side by side.

    diamond-scan.py OLD-DRIVER NEW-DRIVER [FROM [TO [STEP]]] [--runs R] [--limit SECONDS]

For N = FROM, FROM + STEP, ... up to TO (100 to 2000 step 100 by default)
writes gen-diamonds.py's script and runs both drivers (built smtlib-run
programs) on it in turn, R times each (3 by default), with --stats. Prints
per N the median times, the ratio new/old and each build's decisions and
conflicts: a change to the search shows there as a count that grows with N
faster than the other's, before the times do. Sizes where the new build is
more than twice as slow are named at the end, so are answers other than
unsat (every script is unsatisfiable). A run over the limit (60 s by
default) counts as the limit.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

USAGE = ("usage: diamond-scan.py OLD-DRIVER NEW-DRIVER [FROM [TO [STEP]]]"
         " [--runs R] [--limit SECONDS]")
HERE = os.path.dirname(os.path.abspath(__file__))


def fail():
    print(USAGE, file=sys.stderr)
    sys.exit(2)


def parse(argv):
    runs, limit, rest = 3, 60.0, []
    i = 0
    while i < len(argv):
        if argv[i] in ("--runs", "--limit") and i + 1 < len(argv):
            try:
                value = float(argv[i + 1])
            except ValueError:
                fail()
            if value <= 0:
                fail()
            if argv[i] == "--runs":
                runs = int(value)
            else:
                limit = value
            i += 2
            continue
        rest.append(argv[i])
        i += 1
    if len(rest) < 2 or len(rest) > 5 or not all(a.isdigit() for a in rest[2:]):
        fail()
    sizes = [int(a) for a in rest[2:]] + [100, 2000, 100][len(rest) - 2:]
    if sizes[0] < 1 or sizes[2] < 1 or sizes[1] < sizes[0]:
        fail()
    return rest[0], rest[1], range(sizes[0], sizes[1] + 1, sizes[2]), runs, limit


def run(driver, path, limit):
    """(seconds, answer, decisions, conflicts) of one run."""
    start = time.monotonic()
    try:
        p = subprocess.run([driver, "--stats", path], capture_output=True, text=True,
                           timeout=limit)
    except subprocess.TimeoutExpired:
        return limit, "timeout", None, None
    seconds = time.monotonic() - start
    stats = {}
    for line in p.stderr.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0].startswith(":"):
            stats[parts[0]] = parts[1]
    answer = p.stdout.strip() or f"exit {p.returncode}"
    return seconds, answer, stats.get(":sat-decisions"), stats.get(":sat-conflicts")


def main():
    old, new, sizes, runs, limit = parse(sys.argv[1:])
    slow, wrong = [], []
    print(f"{'n':>6} {'old s':>8} {'new s':>8} {'new/old':>8}"
          f" {'old dec':>9} {'old confl':>9} {'new dec':>9} {'new confl':>9}")
    with tempfile.TemporaryDirectory() as work:
        for n in sizes:
            path = os.path.join(work, f"diamonds-{n}.smt2")
            with open(path, "w") as f:
                subprocess.run([sys.executable, os.path.join(HERE, "gen-diamonds.py"), str(n)],
                               stdout=f, check=True)
            # Indexed by position: the two drivers may be one program.
            times = ([], [])
            counts = [None, None]
            for _ in range(runs):
                for k, driver in enumerate((old, new)):
                    seconds, answer, decisions, conflicts = run(driver, path, limit)
                    times[k].append(seconds)
                    counts[k] = (decisions or "-", conflicts or "-")
                    if answer != "unsat":
                        wrong.append(f"n = {n}: {('old', 'new')[k]} {answer}")
            t_old = statistics.median(times[0])
            t_new = statistics.median(times[1])
            ratio = t_new / t_old if t_old > 0 else float("inf")
            if ratio > 2:
                slow.append(n)
            print(f"{n:>6} {t_old:>8.3f} {t_new:>8.3f} {ratio:>8.2f}"
                  f" {counts[0][0]:>9} {counts[0][1]:>9}"
                  f" {counts[1][0]:>9} {counts[1][1]:>9}", flush=True)
    print("new more than twice as slow at n =", " ".join(map(str, slow)) if slow else "none")
    for w in wrong:
        print("answer not unsat:", w)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
