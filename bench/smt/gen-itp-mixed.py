#!/usr/bin/env python3
"""Interpolation problems whose refutations equate an A-local and a B-local
term through arithmetic and then need that equality under a shared
function: the arithmetic proofs of such AB-mixed equalities must be split.

  gen-itp-mixed.py SEED [--size N] [--int]

A holds a_i between bounds made of shared terms (so a_i equals a shared
sum) and bounds on f(a_i); B does the same for b_i with the opposite bound
on f(b_i) for some pairs, plus noise over the shared terms. Prints the
script with its assertions in the groups g1 (A) and g2 (B), one check-sat
and (get-interpolant (g1)).
"""
import argparse
import random


def main():
    p = argparse.ArgumentParser()
    p.add_argument("seed", type=int)
    p.add_argument("--size", type=int, default=4)
    p.add_argument("--int", action="store_true")
    args = p.parse_args()
    rng = random.Random(args.seed)
    sort = "Int" if args.int else "Real"
    n = max(2, args.size)
    shared = [f"c{k}" for k in range(n)]
    a_vars = [f"a{k}" for k in range(n)]
    b_vars = [f"b{k}" for k in range(n)]
    out = [f"(set-logic QF_UFLIA)" if args.int else "(set-logic QF_UFLRA)"]
    for v in shared + a_vars + b_vars + ["e"]:
        out.append(f"(declare-fun {v} () {sort})")
    out.append(f"(declare-fun f ({sort}) {sort})")

    def num(k):
        return str(k) if k >= 0 else f"(- {-k})"

    def shared_sum():
        terms = rng.sample(shared, rng.randint(1, 2))
        coeffs = [rng.choice([1, 1, 2, -1]) for _ in terms]
        parts = [t if c == 1 else f"(* {num(c)} {t})" for c, t in zip(coeffs, terms)]
        parts.append(num(rng.randint(-3, 3)))
        return "(+ " + " ".join(parts) + ")"

    a_side, b_side = [], []
    for k in range(n):
        s = shared_sum()
        # Both a_k and b_k equal s; A bounds f(a_k) from above by e, B bounds
        # f(b_k) from below past e for some k.
        a_side.append(f"(and (<= {a_vars[k]} {s}) (<= {s} {a_vars[k]}))")
        b_side.append(f"(and (<= {b_vars[k]} {s}) (<= {s} {b_vars[k]}))")
        if rng.random() < 0.6:
            a_side.append(f"(<= (f {a_vars[k]}) e)")
            b_side.append(f"(< e (f {b_vars[k]}))")
        else:
            a_side.append(f"(or (<= (f {a_vars[k]}) e) (<= {a_vars[k]} {rng.choice(shared)}))")
    for _ in range(n):
        x, y = rng.sample(shared, 2)
        side = a_side if rng.random() < 0.5 else b_side
        side.append(f"(<= {x} (+ {y} {num(rng.randint(0, 6))}))")
    for a in a_side:
        out.append(f"(assert (! {a} :interpolation-group g1))")
    for b in b_side:
        out.append(f"(assert (! {b} :interpolation-group g2))")
    out.append("(check-sat)")
    out.append("(get-interpolant (g1))")
    print("\n".join(out))


if __name__ == "__main__":
    main()
