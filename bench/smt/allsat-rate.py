#!/usr/bin/env python3
"""All-SAT rate: enumerates the 2^N projections of a formula over N + 3
Boolean constants with check-allsat and prints the time of every block of
models, which should stay level (a growing time per block means the
blocking clauses slow the search down).

    allsat-rate.py DRIVER [N] [BLOCK]

N defaults to 17 (131072 models), BLOCK to 10000.
"""
import subprocess
import sys
import time


def main():
    driver = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 17
    block = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
    xs = [f"x{i}" for i in range(n)]
    ys = ["y0", "y1", "y2"]
    # Every projection on xs extends to a model; the ys tie some of them.
    lines = ["(set-logic QF_UF)"] + [f"(declare-fun {v} () Bool)" for v in xs + ys]
    lines.append(f"(assert (or y0 (and y1 (or {xs[0]} y2))))")
    lines.append(f"(assert (=> y0 (or {xs[1]} (not {xs[2]}) y1)))")
    lines.append(f"(check-allsat ({' '.join(xs)}))")
    proc = subprocess.Popen([driver, "/dev/stdin"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, text=True)
    proc.stdin.write("\n".join(lines) + "\n")
    proc.stdin.close()
    start = last = time.monotonic()
    count = 0
    for line in proc.stdout:
        if not line.startswith("("):
            print(f"result line: {line.strip()}")
            continue
        count += 1
        if count % block == 0:
            now = time.monotonic()
            print(f"models {count:8d}  block {now - last:7.3f} s  total {now - start:7.3f} s")
            last = now
    proc.wait()
    total = time.monotonic() - start
    print(f"models {count} in {total:.3f} s, {count / total:.0f} per second")
    sys.exit(0 if count == 2 ** n else 1)


if __name__ == "__main__":
    main()
