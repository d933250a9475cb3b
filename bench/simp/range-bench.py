#!/usr/bin/env python3
"""Benchmarks of range extraction and range reduction (not run by CI; use
the release tree's programs).

1. Range extraction time against the number of INVAR bounds (1,000 to
   100,000 conjuncts over 1,000 variables): the time per conjunct should
   stay about flat.
2. The BDD check of LTL properties on models of 16-bit counters with small
   ranges, on the original and behind range reduction, side by side: the
   reduced check should be at least 5 times faster.

  range-bench.py SIMPCHECK [SCALE]

SCALE (default 1) divides the sizes, for a quick run.
"""
import os
import subprocess
import sys
import tempfile
import time

simpcheck = sys.argv[1]
scale = int(sys.argv[2]) if len(sys.argv) > 2 else 1


def timed(args):
    start = time.perf_counter()
    r = subprocess.run(args, capture_output=True, text=True)
    elapsed = time.perf_counter() - start
    if r.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(args), r.stderr[-2000:]))
    return elapsed, r.stdout


def bounds_model(path, variables, conjuncts):
    with open(path, "w") as f:
        f.write("MODULE main\nVAR\n")
        for i in range(variables):
            f.write("  x%d : 0..1000;\n" % i)
        f.write("INVAR TRUE")
        for c in range(conjuncts):
            i = c % variables
            lo = (c * 7) % 400
            f.write("\n  & x%d >= %d & x%d <= %d" % (i, lo, i, lo + 500))
        f.write(";\n")


def counters_model(path, counters, period):
    with open(path, "w") as f:
        f.write("MODULE main\nVAR\n")
        for i in range(counters):
            f.write("  c%d : unsigned word[16];\n" % i)
        f.write("ASSIGN\n")
        for i in range(counters):
            f.write("  init(c%d) := 0ud16_0;\n" % i)
            f.write("  next(c%d) := (c%d + 0ud16_1) mod 0ud16_%d;\n" % (i, i, period + i))
        for i in range(counters - 1):
            f.write("LTLSPEC G F (c%d = 0ud16_0 & c%d = 0ud16_0)\n" % (i, i + 1))


with tempfile.TemporaryDirectory() as tmp:
    print("range extraction: conjuncts, seconds, microseconds per conjunct")
    variables = max(10, 1000 // scale)
    for conjuncts in (1000, 10000, 100000):
        n = max(variables, conjuncts // scale)
        path = os.path.join(tmp, "bounds.smv")
        bounds_model(path, variables, n)
        base, _ = timed([simpcheck, path])  # reading alone
        t, _ = timed([simpcheck, "-r", path])
        print("  %7d  %8.3f  %8.2f" % (n, t - base, 1e6 * max(t - base, 0) / n))

    print("BDD LTL check of 16-bit counters: original s, reduced s, ratio")
    for counters in (3, 4, 5):
        path = os.path.join(tmp, "counters.smv")
        counters_model(path, counters, 6)
        original, out1 = timed([simpcheck, "-s", "", path])
        reduced, out2 = timed([simpcheck, "-s", "ranges", path])
        if out1 != out2:
            sys.exit("verdicts differ:\n%s\n%s" % (out1, out2))
        print("  %d counters  %8.3f  %8.3f  %6.1f" % (counters, original, reduced,
                                                     original / max(reduced, 1e-9)))
