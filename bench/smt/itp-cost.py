#!/usr/bin/env python3
"""Cost of arithmetic interpolation against the plain check.

    itp-cost.py DRIVER COUNT FIRST-SEED lra|lia [DRIVER-ARG]...

Generates COUNT scripts (gen-lra.py dense and sparse, or gen-lia.py bounded,
gcd, knapsack and unbounded), splits their assertions alternately into the
interpolation groups g1 and g2, and times the driver twice on each
unsatisfiable one: the plain check of the same assertions, and the check
with interpolation on followed by (get-interpolant (g1)). Prints per script
both times and their ratio, then the totals (goal: interpolation at most 3x
the plain check). Sizes grow from ITP_COST_SIZE (default 6).
"""
import os
import subprocess
import sys
import tempfile
import time

from itp_problem import interpolation_problem

here = os.path.dirname(os.path.abspath(__file__))


def timed(cmd):
    start = time.perf_counter()
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=120)
    return time.perf_counter() - start, out.stdout.split("\n", 1)[0]


def main():
    driver, count, first, kind = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    extra = sys.argv[5:]
    kinds = ["dense", "sparse"] if kind == "lra" else ["bounded", "gcd", "knapsack", "unbounded"]
    gen = "gen-lra.py" if kind == "lra" else "gen-lia.py"
    total_plain = total_itp = 0.0
    worst = 0.0
    base = int(os.environ.get("ITP_COST_SIZE", "6"))
    with tempfile.TemporaryDirectory() as work:
        for seed in range(first, first + count):
            text = subprocess.run(
                [sys.executable, os.path.join(here, gen), str(seed), "--size", str(base + seed % 10),
                 "--kind", kinds[seed % len(kinds)]], capture_output=True, text=True, check=True).stdout
            plain, itp = os.path.join(work, "plain.smt2"), os.path.join(work, "itp.smt2")
            with open(plain, "w") as f:
                f.write(interpolation_problem(text, False, False))
            with open(itp, "w") as f:
                f.write(interpolation_problem(text, True))
            t_plain, answer = timed([driver, *extra, plain])
            if answer != "unsat":
                continue
            t_itp, _ = timed([driver, *extra, "-o", "interpolation=true", itp])
            ratio = t_itp / max(t_plain, 1e-6)
            worst = max(worst, ratio)
            total_plain += t_plain
            total_itp += t_itp
            print(f"seed {seed:4d} plain {t_plain:7.3f} s  interpolation {t_itp:7.3f} s  {ratio:5.2f}x")
    ratio = total_itp / max(total_plain, 1e-6)
    print(f"total plain {total_plain:.3f} s  interpolation {total_itp:.3f} s  ratio {ratio:.2f}x"
          f"  worst {worst:.2f}x")


if __name__ == "__main__":
    main()
