#!/usr/bin/env python3
"""Random QF_FP scripts for the differential against z3.

    gen-fp.py SEED [--size N]

Variables of Float16, Float32 and two small formats, rounding-mode
variables beside the four constants, and assertions built from the
arithmetic operators, sqrt, roundToIntegral, abs, neg, min/max (away from
two zeros, where they are unspecified), conversions
between formats, comparisons, classification tests and equalities; some
assertions sit inside push/pop with a check-sat of their own.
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


class Gen:
    def __init__(self, rng, fmts, rms):
        self.rng = rng
        self.vars = {f: [] for f in fmts}
        self.rms = rms

    def rm(self):
        if self.rms and self.rng.random() < 0.3:
            return self.rng.choice(self.rms)
        return self.rng.choice(MODES)

    def term(self, fmt, depth):
        rng = self.rng
        if depth == 0 or rng.random() < 0.25:
            if rng.random() < 0.2 or not self.vars[fmt]:
                return numeral(rng, fmt)
            return rng.choice(self.vars[fmt])
        k = rng.randrange(10)
        sub = lambda: self.term(fmt, depth - 1)
        if k <= 3:
            op = ["fp.add", "fp.sub", "fp.mul", "fp.div"][k]
            return f"({op} {self.rm()} {sub()} {sub()})"
        if k == 4:
            return f"(fp.sqrt {self.rm()} {sub()})"
        if k == 5:
            return f"(fp.roundToIntegral {self.rm()} {sub()})"
        if k == 6:
            return f"({rng.choice(['fp.abs', 'fp.neg'])} {sub()})"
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
        k = rng.randrange(6)
        t = lambda: self.term(fmt, depth)
        if k == 0:
            return f"({rng.choice(PREDICATES)} {t()})"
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("seed", type=int)
    ap.add_argument("--size", type=int, default=4)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    fmts = rng.sample(FORMATS, rng.randrange(1, 3))
    print("(set-logic QF_FP)")
    print("(set-option :produce-models true)")
    rms = [f"r{i}" for i in range(rng.randrange(3))]
    for r in rms:
        print(f"(declare-const {r} RoundingMode)")
    gen = Gen(rng, fmts, rms)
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
