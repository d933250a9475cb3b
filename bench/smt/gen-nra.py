#!/usr/bin/env python3
"""Random QF_NRA or QF_NIA scripts: polynomial constraints of degree up to 3
in up to 4 variables, divisions by variables (real scripts), and push/pop
scopes with a check-sat in each.

    gen-nra.py SEED [--size N] [--int]
"""
import argparse
import random


def monomial(rng, names, degree):
    factors = [rng.choice(names) for _ in range(degree)]
    term = factors[0]
    for f in factors[1:]:
        term = f"(* {term} {f})"
    return term


def number(rng, integer, lo=-6, hi=6):
    v = rng.randint(lo, hi)
    if integer or rng.random() < 0.7:
        return str(v) if v >= 0 else f"(- {-v})"
    d = rng.randint(2, 4)
    text = f"(/ {abs(v)} {d})"
    return text if v >= 0 else f"(- {text})"


def polynomial(rng, names, integer, divisions):
    summands = []
    for _ in range(rng.randint(1, 3)):
        degree = rng.randint(1, 3)
        term = monomial(rng, names, degree)
        if divisions and rng.random() < 0.15:
            term = f"(/ {term} {rng.choice(names)})"
        coeff = rng.randint(-3, 3) or 1
        summands.append(term if coeff == 1 else f"(* {number(rng, True, coeff, coeff)} {term})")
    summands.append(number(rng, integer))
    return summands[0] if len(summands) == 1 else "(+ " + " ".join(summands) + ")"


def constraint(rng, names, integer, divisions):
    rel = rng.choice(["<=", "<", ">=", ">", "=", "distinct"] if integer else ["<=", "<", ">=", ">", "="])
    atom = f"({rel} {polynomial(rng, names, integer, divisions)} {number(rng, integer)})"
    if rng.random() < 0.2:
        other = f"({rng.choice(['<=', '>='])} {rng.choice(names)} {number(rng, integer)})"
        return f"(or {atom} {other})"
    return atom


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("seed", type=int)
    ap.add_argument("--size", type=int, default=4)
    ap.add_argument("--int", action="store_true")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    sort = "Int" if a.int else "Real"
    nvars = rng.randint(1, 4)
    names = [f"x{i}" for i in range(nvars)]
    print(f"(set-logic {'QF_NIA' if a.int else 'QF_NRA'})")
    for n in names:
        print(f"(declare-fun {n} () {sort})")
    # Bounds keep integer scripts decidable by search and real ones small.
    for n in names:
        if rng.random() < 0.6:
            print(f"(assert (<= (- 8) {n}))")
            print(f"(assert (<= {n} 8))")
    divisions = not a.int
    for _ in range(a.size):
        print(f"(assert {constraint(rng, names, a.int, divisions)})")
    print("(check-sat)")
    for _ in range(rng.randint(0, 2)):
        print("(push 1)")
        for _ in range(rng.randint(1, 3)):
            print(f"(assert {constraint(rng, names, a.int, divisions)})")
        print("(check-sat)")
        print("(pop 1)")
    print("(check-sat)")


main()
