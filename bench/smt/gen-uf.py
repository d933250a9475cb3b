#!/usr/bin/env python3
"""Random QF_UF scripts for differential runs against another solver.

    gen-uf.py SEED [--size N]

Writes one script to standard output: an uninterpreted sort, constants,
unary and binary functions, a Boolean-valued function, nested applications,
term if-then-else, distinct, equality diamonds, push/pop and
check-sat-assuming. The same seed gives the same script.
"""
import argparse
import random

import scriptgen


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("seed", type=int)
    ap.add_argument("--size", type=int, default=12)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    n = args.size
    consts = [f"c{i}" for i in range(max(3, n // 2))]
    bools = [f"b{i}" for i in range(max(2, n // 4))]
    out = ["(set-logic QF_UF)", "(declare-sort U 0)"]
    out += [f"(declare-fun {c} () U)" for c in consts]
    out += [f"(declare-fun {b} () Bool)" for b in bools]
    out += ["(declare-fun f (U) U)", "(declare-fun g (U U) U)", "(declare-fun p (U) Bool)"]

    def term(depth):
        r = rng.random()
        if depth == 0 or r < 0.4:
            return rng.choice(consts)
        if r < 0.65:
            return f"(f {term(depth - 1)})"
        if r < 0.85:
            return f"(g {term(depth - 1)} {term(depth - 1)})"
        return f"(ite {atom(depth - 1)} {term(depth - 1)} {term(depth - 1)})"

    def atom(depth):
        r = rng.random()
        if r < 0.45:
            return f"(= {term(depth)} {term(depth)})"
        if r < 0.65:
            return f"(p {term(depth)})"
        if r < 0.8:
            return rng.choice(bools)
        if r < 0.9:
            return f"(distinct {term(depth)} {term(depth)} {term(depth)})"
        return f"(= {rng.choice(bools)} {atom(depth)})"

    def formula(depth):
        return scriptgen.formula(rng, lambda: atom(2), depth, 0.35,
                                 [(0.6, "or"), (0.8, "and"), (0.9, "=>"), (1.0, "not")], 0.4)

    def diamond(k):
        xs = [rng.choice(consts) for _ in range(k + 1)]
        parts = []
        for i in range(k):
            z = rng.choice(consts)
            parts.append(f"(or (= {xs[i]} {xs[i + 1]}) (and (= {xs[i]} {z}) (= {z} {xs[i + 1]})))")
        return f"(and {' '.join(parts)} (not (= {xs[0]} {xs[-1]})))" if k > 1 else parts[0]

    depth = 0
    for _ in range(n):
        r = rng.random()
        if r < 0.55:
            out.append(f"(assert {formula(3)})")
        elif r < 0.62:
            out.append(f"(assert {diamond(rng.randint(2, 4))})")
        elif r < 0.72:
            out.append("(push 1)")
            depth += 1
        elif r < 0.8 and depth > 0:
            out.append("(pop 1)")
            depth -= 1
        elif r < 0.9:
            out.append("(check-sat)")
        else:
            lits = []
            for _ in range(rng.randint(1, 3)):
                b = rng.choice(bools)
                lits.append(f"(not {b})" if rng.random() < 0.5 else b)
            out.append(f"(check-sat-assuming ({' '.join(lits)}))")
    out.append("(check-sat)")
    print("\n".join(out))


if __name__ == "__main__":
    main()
