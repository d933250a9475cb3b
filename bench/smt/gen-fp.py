#!/usr/bin/env python3
"""Random QF_FP scripts for the differential against z3.

    gen-fp.py SEED [--size N] [--bvfp]
    gen-fp.py SEED --sum N [--bound B] [--half]

Variables of Float16, Float32 and two small formats, rounding-mode
variables beside the four constants, and assertions built from the
arithmetic operators, sqrt, roundToIntegral, abs, neg, min/max (away from
two zeros, where they are unspecified), conversions
between formats, comparisons, classification tests and equalities; some
assertions sit inside push/pop with a check-sat of their own.

With --intervals only what the interval engine ("theory.fp.mode" 2)
propagates: the two small formats, addition, subtraction, negation,
conversions between formats, if-then-else, comparisons, equalities and the
classification tests but the sign tests. --wide draws its formats from
Float16 and Float32 instead, --products adds multiplication and division.

With --bvfp the scripts are QF_BVFP: bit-vector variables beside the
floats, conversions from bit vectors (signed, unsigned, the IEEE pattern)
inside floating-point terms, bit-vector atoms over fp.to_sbv and fp.to_ubv,
each guarded so that its operand rounds into the result's range (SMT-LIB
leaves the others unspecified), and plain bit-vector atoms.

With --sum, instead, a bound on a long sum: x1 + ... + xN with each xi in
[0, 1], summed left to right under RNE, is at least B (N by default): sat
for B up to N, unsat above. Float32, or Float16 with --half.
"""
import argparse
import random

FORMATS = [(5, 11), (8, 24), (3, 5), (4, 6)]
MODES = ["RNE", "RTZ", "RTP", "RTN"]
PREDICATES = ["fp.isNaN", "fp.isInfinite", "fp.isZero", "fp.isSubnormal", "fp.isNormal",
              "fp.isNegative", "fp.isPositive"]


def sort(fmt):
    return f"(_ FloatingPoint {fmt[0]} {fmt[1]})"


def numeral(rng, fmt):
    e, s = fmt
    r = rng.random()
    sign = rng.randrange(2)
    top = (1 << e) - 1
    if r < 0.1:
        exp, frac = 0, 0
    elif r < 0.2:
        exp, frac = top, 0
    elif r < 0.3:
        exp, frac = 0, rng.randrange(1, 1 << (s - 1))
    elif r < 0.35:
        exp, frac = top, 1
    else:
        exp, frac = rng.randrange(1, top), rng.randrange(1 << (s - 1))
    return f"(fp #b{sign} #b{exp:0{e}b} #b{frac:0{s - 1}b})"


def integral_numeral(k, fmt):
    """The float of format fmt nearest to the integer k toward zero."""
    e, s = fmt
    sign = 1 if k < 0 else 0
    k = abs(k)
    bias = (1 << (e - 1)) - 1
    if k == 0:
        return f"(fp #b{sign} #b{0:0{e}b} #b{0:0{s - 1}b})"
    top = k.bit_length() - 1
    if top > bias:
        exp, frac = (1 << e) - 2, (1 << (s - 1)) - 1
    else:
        exp = top + bias
        shift = top - (s - 1)
        mant = k >> shift if shift >= 0 else k << -shift
        frac = mant & ((1 << (s - 1)) - 1)
    return f"(fp #b{sign} #b{exp:0{e}b} #b{frac:0{s - 1}b})"


class Gen:
    def __init__(self, rng, fmts, rms, bvs=None, intervals=False, products=False):
        self.rng = rng
        self.intervals = intervals
        self.products = products
        self.vars = {f: [] for f in fmts}
        self.rms = rms
        # Bit-vector variables by width (--bvfp only).
        self.bvs = bvs or {}

    def bv_var(self, width=None):
        widths = [w for w in self.bvs if width is None or w == width]
        if not widths:
            return None
        w = self.rng.choice(widths)
        return w, self.rng.choice(self.bvs[w])

    def from_bv(self, fmt):
        rng = self.rng
        k = rng.randrange(3)
        if k == 2 and self.bv_var(fmt[0] + fmt[1]):
            return f"((_ to_fp {fmt[0]} {fmt[1]}) {self.bv_var(fmt[0] + fmt[1])[1]})"
        op = "to_fp" if k == 0 else "to_fp_unsigned"
        return f"((_ {op} {fmt[0]} {fmt[1]}) {self.rm()} {self.bv_var()[1]})"

    def bv_atom(self, depth):
        rng = self.rng
        if rng.random() < 0.3:
            w, a = self.bv_var()
            _, b = self.bv_var(w)
            op = rng.choice(["bvult", "bvslt", "bvule", "="])
            return f"({op} {a} (bvadd {b} #b{rng.randrange(1 << w):0{w}b}))"
        fmt = rng.choice([f for f in self.vars if self.vars[f]])
        w, v = self.bv_var()
        signed = rng.random() < 0.5
        rm = self.rm()
        x = self.term(fmt, depth)
        lo, hi = (-(1 << (w - 1)), (1 << (w - 1)) - 1) if signed else (0, (1 << w) - 1)
        r = f"(fp.roundToIntegral {rm} {x})"
        guard = (f"(and (fp.leq {integral_numeral(lo, fmt)} {r}) "
                 f"(fp.leq {r} {integral_numeral(hi, fmt)}))")
        conv = f"((_ {'fp.to_sbv' if signed else 'fp.to_ubv'} {w}) {rm} {x})"
        op = rng.choice(["bvult", "bvslt", "="])
        return f"(and {guard} ({op} {v} {conv}))"

    def rm(self):
        if self.rms and self.rng.random() < 0.3:
            return self.rng.choice(self.rms)
        return self.rng.choice(MODES)

    def term(self, fmt, depth):
        rng = self.rng
        if depth == 0 or rng.random() < 0.25:
            if rng.random() < 0.2 or not self.vars[fmt]:
                if self.bvs and rng.random() < 0.5:
                    return self.from_bv(fmt)
                return numeral(rng, fmt)
            return rng.choice(self.vars[fmt])
        k = rng.randrange(10)
        sub = lambda: self.term(fmt, depth - 1)
        if self.intervals:
            k = rng.choice([0, 1, 2, 3, 6, 8, 9] if self.products else [0, 1, 6, 8, 9])
        if k <= 3:
            op = ["fp.add", "fp.sub", "fp.mul", "fp.div"][k]
            return f"({op} {self.rm()} {sub()} {sub()})"
        if k == 4:
            return f"(fp.sqrt {self.rm()} {sub()})"
        if k == 5:
            return f"(fp.roundToIntegral {self.rm()} {sub()})"
        if k == 6:
            return f"({rng.choice(['fp.neg'] if self.intervals else ['fp.abs', 'fp.neg'])} {sub()})"
        if k == 7:
            # fp.min and fp.max of two zeros are unspecified: z3 answers
            # unknown on them, so the zeros are kept apart.
            a, b = sub(), sub()
            op = rng.choice(['fp.min', 'fp.max'])
            return f"(ite (and (fp.isZero {a}) (fp.isZero {b})) {a} ({op} {a} {b}))"
        if k == 8:
            other = rng.choice([f for f in self.vars if self.vars[f]])
            return f"((_ to_fp {fmt[0]} {fmt[1]}) {self.rm()} {self.term(other, depth - 1)})"
        return f"(ite {self.atom(depth - 1)} {sub()} {sub()})"

    def atom(self, depth):
        rng = self.rng
        fmt = rng.choice([f for f in self.vars if self.vars[f]])
        if self.bvs and rng.random() < 0.35:
            return self.bv_atom(depth)
        k = rng.randrange(6)
        t = lambda: self.term(fmt, depth)
        if k == 0:
            return f"({rng.choice(PREDICATES[:5] if self.intervals else PREDICATES)} {t()})"
        if k <= 2:
            return f"({rng.choice(['fp.lt', 'fp.leq', 'fp.gt', 'fp.geq'])} {t()} {t()})"
        if k == 3:
            return f"(fp.eq {t()} {t()})"
        if k == 4 and self.rms and rng.random() < 0.3:
            return f"(= {rng.choice(self.rms)} {rng.choice(MODES)})"
        return f"(= {t()} {t()})"

    def formula(self):
        a = self.atom(2)
        r = self.rng.random()
        if r < 0.2:
            return f"(not {a})"
        if r < 0.4:
            return f"(or {a} {self.atom(1)})"
        return a


def long_sum(n, bound, fmt):
    s = sort(fmt)
    lit = lambda v: f"((_ to_fp {fmt[0]} {fmt[1]}) RNE {v})"
    print("(set-logic QF_FP)")
    for i in range(1, n + 1):
        print(f"(declare-const x{i} {s})")
        print(f"(assert (fp.leq {lit('0.0')} x{i}))")
        print(f"(assert (fp.leq x{i} {lit('1.0')}))")
    total = "x1"
    for i in range(2, n + 1):
        total = f"(fp.add RNE {total} x{i})"
    print(f"(assert (fp.geq {total} {lit(bound)}))")
    print("(check-sat)")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("seed", type=int)
    ap.add_argument("--size", type=int, default=4)
    ap.add_argument("--bvfp", action="store_true")
    ap.add_argument("--intervals", action="store_true")
    ap.add_argument("--wide", action="store_true")
    ap.add_argument("--products", action="store_true")
    ap.add_argument("--sum", type=int)
    ap.add_argument("--bound", type=float)
    ap.add_argument("--half", action="store_true")
    args = ap.parse_args()
    if args.sum:
        long_sum(args.sum, args.bound if args.bound is not None else float(args.sum),
                 FORMATS[0] if args.half else FORMATS[1])
        return
    rng = random.Random(args.seed)
    pool = FORMATS
    if args.intervals:
        pool = FORMATS[:2] if args.wide else FORMATS[2:]
    fmts = rng.sample(pool, rng.randrange(1, 3))
    print(f"(set-logic {'QF_BVFP' if args.bvfp else 'QF_FP'})")
    print("(set-option :produce-models true)")
    rms = [f"r{i}" for i in range(rng.randrange(3))]
    for r in rms:
        print(f"(declare-const {r} RoundingMode)")
    bvs = {}
    if args.bvfp:
        widths = [4, 8] + [e + s for e, s in fmts]
        for i, w in enumerate(widths):
            name = f"b{i}"
            bvs.setdefault(w, []).append(name)
            print(f"(declare-const {name} (_ BitVec {w}))")
    gen = Gen(rng, fmts, rms, bvs, args.intervals, args.products)
    n = 0
    for f in fmts:
        for _ in range(rng.randrange(1, 4)):
            name = f"x{n}"
            n += 1
            print(f"(declare-const {name} {sort(f)})")
            gen.vars[f].append(name)
    for _ in range(args.size):
        print(f"(assert {gen.formula()})")
    print("(check-sat)")
    if rng.random() < 0.5:
        print("(push 1)")
        for _ in range(rng.randrange(1, 4)):
            print(f"(assert {gen.formula()})")
        print("(check-sat)")
        print("(pop 1)")
        print(f"(assert {gen.formula()})")
        print("(check-sat)")


if __name__ == "__main__":
    main()
