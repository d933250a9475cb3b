#!/usr/bin/env python3
"""Multiplication by a constant against shifts (QF_BV), unsatisfiable.

    gen-bvmul.py WIDTH [SHIFT]

a * -(2^SHIFT) and (-a) << SHIFT are the same word at every width: the
multiplier's circuit against the shifter's, unless the rewrite rules see
that the constant is a negated power of two.
"""
import sys


def main():
    width = int(sys.argv[1])
    shift = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    digits = width // 4 if width % 4 == 0 else 0
    if digits:
        power = f"#x{1 << shift:0{digits}x}"
        amount = f"#x{shift:0{digits}x}"
    else:
        power = f"#b{1 << shift:0{width}b}"
        amount = f"#b{shift:0{width}b}"
    print("\n".join([
        "(set-logic QF_BV)",
        f"(declare-fun a () (_ BitVec {width}))",
        f"(assert (distinct (bvmul a (bvneg {power})) (bvshl (bvneg a) {amount})))",
        "(check-sat)",
    ]))


if __name__ == "__main__":
    main()
