#!/usr/bin/env python3
"""Floating-point operators applied to numerals, for checking the folding.

    gen-fp-fold.py SEED [--count N]

Writes one QF_FP script: N assertions (= r OP) over fresh r, each OP an
operator the reader knows (arithmetic, sqrt, roundToIntegral,
min/max, comparisons, classification, conversions to another format and
to the same one) applied to random Float16 or Float32 numerals (NaN, the
zeros, infinities, subnormals and the extremes over-represented) under
one of the four rounding-mode constants, then N / 4 conversions from
bit-vector numerals: signed, unsigned and bit patterns, the extreme values
over-represented. smt2-simp turns it into the equalities plain == folded
that z3 must find valid.
"""
import argparse
import math
import random
import struct

FORMATS = {16: (5, 11), 32: (8, 24)}
MODES = ["RNE", "RTZ", "RTP", "RTN"]


def numeral(rng, width):
    eb, sb = FORMATS[width]
    r = rng.random()
    sign = rng.randrange(2)
    top = (1 << eb) - 1
    if r < 0.08:
        e, m = top, rng.randrange(1, 1 << (sb - 1))  # NaN
    elif r < 0.16:
        e, m = top, 0  # infinity
    elif r < 0.26:
        e, m = 0, 0  # zero
    elif r < 0.4:
        e, m = 0, rng.randrange(1, 1 << (sb - 1))  # subnormal
    elif r < 0.5:
        e, m = rng.choice([1, top - 1]), rng.choice([0, (1 << (sb - 1)) - 1])
    else:
        e, m = rng.randrange(1, top), rng.randrange(1 << (sb - 1))
    return f"(fp #b{sign} #b{e:0{eb}b} #b{m:0{sb - 1}b})"


def value(text, width):
    """The number a numeral of numeral() stands for."""
    bits = "".join(part[2:] for part in text[4:-1].split())
    raw = int(bits, 2).to_bytes(width // 8, "big")
    return struct.unpack(">e" if width == 16 else ">f", raw)[0]


def in_range(text, width):
    """Conversions to 8-bit integers are unspecified outside their range."""
    v = value(text, width)
    return math.isfinite(v) and -100 < v < 100


def sort(width):
    eb, sb = FORMATS[width]
    return f"(_ FloatingPoint {eb} {sb})"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("seed", type=int)
    ap.add_argument("--count", type=int, default=300)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    decls, asserts = [], []
    for i in range(args.count):
        w = rng.choice([16, 32])
        rm = rng.choice(MODES)
        a, b, c = (numeral(rng, w) for _ in range(3))
        kind = rng.randrange(9)
        if kind == 0:
            op = rng.choice(["fp.add", "fp.sub", "fp.mul", "fp.div"])
            t, out = f"({op} {rm} {a} {b})", sort(w)
        elif kind == 1:
            op = rng.choice(["fp.add", "fp.mul"])
            t, out = f"({op} {rm} {c} {b})", sort(w)
        elif kind == 2:
            t, out = (f"(fp.sqrt {rm} {a})" if rng.randrange(2) else f"(fp.roundToIntegral {rm} {a})",
                      sort(w))
        elif kind == 3:
            op = rng.choice(["fp.min", "fp.max"])
            t, out = f"({op} {a} {b})", sort(w)
        elif kind == 4:
            op = rng.choice(["fp.abs", "fp.neg"])
            t, out = f"({op} {a})", sort(w)
        elif kind == 5:
            op = rng.choice(["fp.leq", "fp.lt", "fp.geq", "fp.gt", "fp.eq"])
            t, out = f"({op} {a} {b})", "Bool"
        elif kind == 6:
            op = rng.choice(["fp.isNormal", "fp.isSubnormal", "fp.isZero", "fp.isInfinite",
                             "fp.isNaN", "fp.isNegative", "fp.isPositive"])
            t, out = f"({op} {a})", "Bool"
        elif kind == 7:
            to = rng.choice([16, 32])
            eb, sb = FORMATS[to]
            t, out = f"((_ to_fp {eb} {sb}) {rm} {a})", sort(to)
        else:
            while not in_range(a, w) or (value(a, w) < 0 and kind == 8 and rng.randrange(2)):
                a = numeral(rng, w)
            if value(a, w) >= 0 and rng.randrange(2):
                t = f"((_ fp.to_ubv 8) {rm} {a})"
            else:
                t = f"((_ fp.to_sbv 8) {rm} {a})"
            out = "(_ BitVec 8)"
        decls.append(f"(declare-fun r{i} () {out})")
        asserts.append(f"(assert (= r{i} {t}))")
    for i in range(args.count, args.count + args.count // 4):
        to = rng.choice([16, 32])
        eb, sb = FORMATS[to]
        w = rng.choice([8, 16, 32, 33]) if rng.randrange(3) else to
        v = rng.choice([0, 1, (1 << w) - 1, 1 << (w - 1), (1 << (w - 1)) - 1, rng.getrandbits(w)])
        bv, rm = f"(_ bv{v} {w})", rng.choice(MODES)
        kind = rng.randrange(3)
        if kind == 0:
            t = f"((_ to_fp {eb} {sb}) {rm} {bv})"
        elif kind == 1:
            t = f"((_ to_fp_unsigned {eb} {sb}) {rm} {bv})"
        else:
            t = f"((_ to_fp {eb} {sb}) (_ bv{rng.getrandbits(to)} {to}))"
        decls.append(f"(declare-fun r{i} () {sort(to)})")
        asserts.append(f"(assert (= r{i} {t}))")
    print("(set-logic QF_FP)")
    print("\n".join(decls))
    print("\n".join(asserts))


if __name__ == "__main__":
    main()
