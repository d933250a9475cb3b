#!/usr/bin/env python3
"""Random QF_NRA or QF_NIA scripts: polynomial constraints of degree up to 3
in up to 4 variables, divisions by variables (real scripts; with --divmod
integer scripts get div and mod by variables, zero ones too), and push/pop
scopes with a check-sat in each. Most constraints hold at a hidden point,
so that sat and unsat answers both occur often; there a quotient or
remainder by zero is 0 (the point's functions by zero are constants).

    gen-nra.py SEED [--size N] [--int [--divmod]]
"""
import argparse
import random
from fractions import Fraction


def numeral(v, integer):
    v = Fraction(v)
    if v.denominator == 1:
        text = str(abs(v.numerator)) if integer else f"{abs(v.numerator)}.0"
    else:
        text = f"(/ {abs(v.numerator)} {v.denominator})"
    return text if v >= 0 else f"(- {text})"


def int_div(m, n):
    """div of the integers: rounding down for n > 0, up for n < 0, so that
    mod is never negative."""
    q = m // abs(n)
    return q if n > 0 else -q


class Gen:
    def __init__(self, rng, names, point, integer, divmod=False):
        self.rng, self.names, self.point, self.integer = rng, names, point, integer
        self.divmod = divmod

    def monomial(self, degree):
        text, value = None, Fraction(1)
        for _ in range(degree):
            n = self.rng.choice(self.names)
            text = n if text is None else f"(* {text} {n})"
            value *= self.point[n]
        if not self.integer and self.rng.random() < 0.15:
            d = self.rng.choice(self.names)
            if self.point[d] != 0:
                text, value = f"(/ {text} {d})", value / self.point[d]
        if self.divmod and self.rng.random() < 0.35:
            d = self.rng.choice(self.names)
            n = self.point[d]
            op = self.rng.choice(["div", "mod"])
            q = int_div(int(value), n) if n != 0 else 0
            value = Fraction(0 if n == 0 else q if op == "div" else int(value) - n * q)
            text = f"({op} {text} {d})"
        return text, value

    def polynomial(self):
        terms, value = [], Fraction(0)
        for _ in range(self.rng.randint(1, 3)):
            t, v = self.monomial(self.rng.randint(1, 3))
            c = self.rng.choice([-3, -2, -1, 1, 1, 2, 3])
            terms.append(t if c == 1 else f"(* {numeral(c, self.integer)} {t})")
            value += c * v
        return ("(+ " + " ".join(terms) + ")" if len(terms) > 1 else terms[0]), value

    def constraint(self):
        p, v = self.polynomial()
        rel = self.rng.choice(["<=", "<", ">=", ">", "="] + (["distinct"] if self.integer else []))
        holds = self.rng.random() < 0.85
        # A bound the point meets (or, now and then, one chosen blindly).
        if not holds:
            bound = Fraction(self.rng.randint(-6, 6))
        elif rel in ("=",):
            bound = v
        elif rel == "distinct":
            bound = v + self.rng.choice([-1, 1])
        else:
            slack = self.rng.randint(0 if rel in ("<=", ">=") else 1, 3)
            bound = v + slack if rel in ("<=", "<") else v - slack
        if self.integer and bound.denominator != 1:
            bound = Fraction(int(bound))
        atom = f"({rel} {p} {numeral(bound, self.integer)})"
        if self.rng.random() < 0.2:
            n = self.rng.choice(self.names)
            atom = f"(or {atom} ({self.rng.choice(['<=', '>='])} {n} {numeral(self.rng.randint(-3, 3), self.integer)}))"
        return atom


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("seed", type=int)
    ap.add_argument("--size", type=int, default=4)
    ap.add_argument("--int", action="store_true")
    ap.add_argument("--divmod", action="store_true")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    sort = "Int" if a.int else "Real"
    names = [f"x{i}" for i in range(rng.randint(1, 4))]
    values = [Fraction(v) for v in range(-4, 5)]
    if not a.int:
        values += [Fraction(1, 2), Fraction(-3, 2), Fraction(5, 3)]
    point = {n: rng.choice(values) for n in names}
    g = Gen(rng, names, point, a.int, a.int and a.divmod)
    print(f"(set-logic {'QF_NIA' if a.int else 'QF_NRA'})")
    for n in names:
        print(f"(declare-fun {n} () {sort})")
    for n in names:
        if rng.random() < 0.6:
            print(f"(assert (<= {numeral(-8, a.int)} {n}))")
            print(f"(assert (<= {n} {numeral(8, a.int)}))")
    for _ in range(a.size):
        print(f"(assert {g.constraint()})")
    print("(check-sat)")
    for _ in range(rng.randint(0, 2)):
        print("(push 1)")
        for _ in range(rng.randint(1, 3)):
            print(f"(assert {g.constraint()})")
        print("(check-sat)")
        print("(pop 1)")
    print("(check-sat)")


main()
