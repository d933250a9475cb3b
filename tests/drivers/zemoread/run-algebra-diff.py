#!/usr/bin/env python3
"""Random integer matrices through `zemoread --algebra`, against the same
computations in exact Python fractions.

    run-algebra-diff.py ZEMOREAD COUNT SEED

COUNT matrices of 1 to 6 rows and columns (entries -3..3, zeros frequent so
that ranks fall short) are written to one file; each one's row echelon form
(pivots made 1, rows above not reduced), kernel (square ones) and product
with the next matrix (when the shapes agree) must be printed exactly as
computed here.
"""
import os
import random
import subprocess
import sys
import tempfile
from fractions import Fraction


def echelon(m, rows, pivot_cols, cols):
    c = 0
    r = 0
    while r < rows and c < pivot_cols:
        j = c
        stop = False
        while m[r][j] == 0:
            below = next((b for b in range(r + 1, rows) if m[b][j] != 0), None)
            if below is not None:
                m[r], m[below] = m[below], m[r]
            else:
                j += 1
                if j == pivot_cols:
                    stop = True
                    break
        if stop:
            return
        inv = 1 / m[r][j]
        for k in range(j, cols):
            m[r][k] *= inv
        if r == rows - 1:
            return
        for b in range(r + 1, rows):
            if m[b][j] != 0:
                f = m[b][j]
                for k in range(cols):
                    m[b][k] -= f * m[r][k]
        c = j + 1
        r += 1


def kernel(a):
    n = len(a)
    t = [[Fraction(a[j][i]) for j in range(n)] + [Fraction(int(i == k)) for k in range(n)]
         for i in range(n)]
    echelon(t, n, n, 2 * n)
    return [row[n:] for row in t if all(x == 0 for x in row[:n]) and any(x != 0 for x in row[n:])]


def text(row):
    return " ".join(str(x) for x in row)


def expected(matrices):
    out = []
    for k, m in enumerate(matrices):
        rows, cols = len(m), len(m[0])
        out.append(f"matrix {k}")
        e = [[Fraction(x) for x in row] for row in m]
        echelon(e, rows, cols, cols)
        out.append("echelon:")
        out += [text(row) for row in e]
        if rows == cols:
            out.append("kernel:")
            out += [text(v) for v in kernel(m)]
        if k + 1 < len(matrices) and len(matrices[k + 1]) == cols:
            b = matrices[k + 1]
            out.append("product:")
            for row in m:
                out.append(text(sum(Fraction(row[i]) * b[i][j] for i in range(cols))
                                for j in range(len(b[0]))))
    return "\n".join(out) + "\n"


def main():
    zemoread, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(seed)
    matrices = []
    for _ in range(count):
        rows = rng.randint(1, 6)
        # Chain shapes often, so that products are exercised.
        cols = rng.randint(1, 6) if rng.random() < 0.5 else rows
        if matrices and rng.random() < 0.5:
            rows = len(matrices[-1][0])
        matrices.append([[rng.choice([0, 0, 0, 1, -1, 2, -2, 3, -3]) for _ in range(cols)]
                         for _ in range(rows)])
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "matrices.txt")
        with open(path, "w") as f:
            for m in matrices:
                f.write(f"{len(m)} {len(m[0])}\n")
                for row in m:
                    f.write(" ".join(map(str, row)) + "\n")
        run = subprocess.run([zemoread, "--algebra", path], capture_output=True, text=True)
    want = expected(matrices)
    if run.returncode != 0 or run.stdout != want:
        print(f"status {run.returncode}\n--- stderr\n{run.stderr}")
        for got_line, want_line in zip(run.stdout.splitlines(), want.splitlines()):
            mark = "  " if got_line == want_line else "! "
            print(f"{mark}{got_line!r} (expected {want_line!r})")
        sys.exit(1)


if __name__ == "__main__":
    main()
