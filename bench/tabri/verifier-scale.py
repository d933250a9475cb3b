#!/usr/bin/env python3
"""Time of a generated trace verifier on long traces of a wide model.

The model has N Boolean variables (default 1,000) and an input sel; each
step flips the variable sel names, and ten defines read neighbouring
variables. trexgen (the test driver) writes the verifier, which is compiled
with -O2 against expat and the core's utility library; it then checks
random traces of the model: each state giving only the values that changed
(a value a state does not repeat keeps the one it had) for 10,000 steps,
and every value in every state for 1,000 steps. Prints the seconds of each
run, and the steps per second. A trace the verifier rejects is a failure
(exit status 1).

Not part of the test suite (build/release, or any build):

    bench/tabri/verifier-scale.py build/release/tests/trexgen \\
        build/release/libkorvu_utils.a [N] [STEPS]
"""
import os
import random
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def model(n):
    lines = ["MODULE main", "VAR"] + [f"  x{j} : boolean;" for j in range(n)]
    lines += [f"IVAR sel : 0..{n - 1};", "DEFINE"]
    lines += [f"  d{j} := x{j} xor x{j + 1};" for j in range(10)]
    lines += ["ASSIGN"] + [f"  init(x{j}) := FALSE;\n  next(x{j}) := x{j} xor (sel = {j});"
                           for j in range(n)]
    return "\n".join(lines) + "\n"


def trace(n, steps, full, rng):
    x = [False] * n
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n<counter-example type="0" id="1" desc="s">\n']
    b = lambda v: "TRUE" if v else "FALSE"
    changed = range(n)
    for s in range(1, steps + 1):
        sel = rng.randrange(n)
        shown = range(n) if full else changed
        out.append(f'<node>\n<state id="{s}">\n')
        out.extend(f'<value variable="x{j}">{b(x[j])}</value>\n' for j in shown)
        out.append(f'</state>\n<combinatorial id="{s}">\n')
        out.extend(f'<value variable="d{j}">{b(x[j] != x[j + 1])}</value>\n' for j in range(10))
        out.append(f'</combinatorial>\n<input id="{s}">\n<value variable="sel">{sel}</value>\n'
                   '</input>\n</node>\n')
        x[sel] = not x[sel]
        changed = [sel]
    out.append("</counter-example>\n")
    return "".join(out)


def main():
    trexgen, utils_lib = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    n = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    steps = int(sys.argv[4]) if len(sys.argv) > 4 else 10000
    rng = random.Random(1)
    status = 0
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "m.smv"), "w") as f:
            f.write(model(n))
        start = time.monotonic()
        subprocess.run([trexgen, "m.smv", "v.cc"], cwd=work, check=True)
        generated = time.monotonic() - start
        start = time.monotonic()
        subprocess.run(["c++", "-std=c++20", "-O2", "-w", "-I" + ROOT, "-o", "v", "v.cc", utils_lib,
                        "-lexpat", "-lgmpxx", "-lgmp"], cwd=work, check=True)
        compiled = time.monotonic() - start
        print(f"{n} variables: verifier written in {generated:.2f} s, compiled in {compiled:.2f} s")
        for count, full in ((steps, False), (steps // 10, True)):
            path = os.path.join(work, "t.xml")
            with open(path, "w") as f:
                f.write(trace(n, count, full, rng))
            size = os.path.getsize(path)
            start = time.monotonic()
            run = subprocess.run(["./v", "t.xml"], cwd=work, capture_output=True, text=True)
            seconds = time.monotonic() - start
            ok = run.returncode == 0 and "compatible" in run.stdout
            status |= 0 if ok else 1
            kind = "every value" if full else "changed values"
            print(f"{count:>6} steps, {kind:<14} {size / 1e6:7.1f} MB {seconds:8.2f} s "
                  f"{count / seconds:10.0f} steps/s {'accepted' if ok else 'REJECTED'}")
            if not ok:
                print(run.stdout[-2000:], run.stderr[-2000:])
            os.unlink(path)
    return status


if __name__ == "__main__":
    sys.exit(main())
