#!/usr/bin/env python3
"""Counterexample building on wide models.

A model of N free Boolean variables whose invariant fails in the first
state: the check itself is cheap, so the run time is dominated by building
the one-state counterexample, which reads every variable's value. The
script runs the core's batch program with and without counterexamples and
prints both times; building the trace should cost about as much as the
rest (linear in N), not grow with N squared.

    bench/mc/trace-vars.py BUILD/tests/../corebatch [N ...]   (default 2500 5000 10000)
"""
import os
import subprocess
import sys
import tempfile
import time


def model(n):
    lines = ["MODULE main", "VAR"]
    lines += [f"  b{i} : boolean;" for i in range(n)]
    lines.append("INVARSPEC b0 & b1")
    return "\n".join(lines) + "\n"


def run(program, path, extra):
    start = time.monotonic()
    done = subprocess.run([program, "-quiet", *extra, path], capture_output=True, text=True)
    elapsed = time.monotonic() - start
    if "is false" not in done.stdout:
        sys.exit(f"unexpected output for {path}:\n{done.stdout}\n{done.stderr}")
    return elapsed, done.stdout.count("\n")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    sizes = [int(a) for a in sys.argv[2:]] or [2500, 5000, 10000]
    print(f"{'vars':>6} {'no trace s':>11} {'trace s':>8} {'trace lines':>12}")
    with tempfile.TemporaryDirectory() as scratch:
        for n in sizes:
            path = os.path.join(scratch, f"wide{n}.smv")
            with open(path, "w") as f:
                f.write(model(n))
            plain, _ = run(program, path, ["-dcx"])
            traced, lines = run(program, path, [])
            print(f"{n:>6} {plain:>11.2f} {traced:>8.2f} {lines:>12}")


if __name__ == "__main__":
    main()
