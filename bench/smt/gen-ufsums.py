#!/usr/bin/env python3
"""Uninterpreted functions over sums (QF_UFLIA).

    gen-ufsums.py SEED SIZE

Boxed integer variables; applications of f and g to sums and differences
of them; clauses of two or three literals that compare sums of applications
with constants, equate or separate applications, and bound the arguments;
so that whether two applications are equal turns on whether their
arithmetic arguments are, and congruence and arithmetic must agree on
many such pairs. The same seed and size give the same script.
"""
import argparse
import random


def num(k):
    return str(k) if k >= 0 else f"(- {-k})"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("seed", type=int)
    ap.add_argument("size", type=int)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    n = args.size
    box = 4 + n // 8
    xs = [f"x{i}" for i in range(max(3, n // 3))]
    out = ["(set-logic QF_UFLIA)"] + [f"(declare-fun {x} () Int)" for x in xs]
    out += ["(declare-fun f (Int) Int)", "(declare-fun g (Int Int) Int)"]
    out += [f"(assert (and (<= 0 {x}) (<= {x} {box})))" for x in xs]

    def argument():
        a, b = rng.sample(xs, 2)
        r = rng.random()
        if r < 0.5:
            return f"(+ {a} {b})"
        if r < 0.8:
            return f"(+ {a} {num(rng.randint(-3, 3))})"
        return f"(- {a} {b})"

    apps = []
    for _ in range(2 * n):
        if rng.random() < 0.8:
            apps.append(f"(f {argument()})")
        else:
            apps.append(f"(g {argument()} {rng.choice(xs)})")

    def atom():
        r = rng.random()
        if r < 0.35:
            a, b = rng.sample(apps, 2)
            op = rng.choice(["<=", ">=", "="])
            return f"({op} (+ {a} {b}) {num(rng.randint(-box, 2 * box))})"
        if r < 0.6:
            a, b = rng.sample(apps, 2)
            return f"({rng.choice(['=', 'distinct'])} {a} {b})"
        if r < 0.8:
            a = rng.choice(apps)
            return f"({rng.choice(['<=', '>='])} {a} {num(rng.randint(-box, box))})"
        return f"({rng.choice(['<=', '>=', '='])} {argument()} {num(rng.randint(0, 2 * box))})"

    for _ in range(n):
        lits = [atom() for _ in range(rng.randint(2, 3))]
        lits = [f"(not {a})" if rng.random() < 0.2 else a for a in lits]
        out.append(f"(assert (or {' '.join(lits)}))")
    out.append("(check-sat)")
    print("\n".join(out))


if __name__ == "__main__":
    main()
