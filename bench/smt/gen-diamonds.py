#!/usr/bin/env python3
"""Equality diamonds (QF_UF), unsatisfiable.

    gen-diamonds.py N

Diamond i says x_i = y_i and y_i = x_(i+1), or x_i = z_i and z_i = x_(i+1);
with x_0 != x_N the N diamonds are unsatisfiable. Each of the 2^N paths
from x_0 to x_N is a conflict of its own unless the search reasons about the
equalities x_0 = x_i that the paths have in common.
"""
import sys


def main():
    n = int(sys.argv[1])
    out = ["(set-logic QF_UF)", "(declare-sort U 0)"]
    for i in range(n + 1):
        out.append(f"(declare-fun x{i} () U)")
    for i in range(n):
        out.append(f"(declare-fun y{i} () U)")
        out.append(f"(declare-fun z{i} () U)")
    for i in range(n):
        out.append(f"(assert (or (and (= x{i} y{i}) (= y{i} x{i + 1}))"
                   f" (and (= x{i} z{i}) (= z{i} x{i + 1}))))")
    out.append(f"(assert (not (= x0 x{n})))")
    out.append("(check-sat)")
    print("\n".join(out))


if __name__ == "__main__":
    main()
