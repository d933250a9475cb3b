#!/usr/bin/env python3
"""Optimization scripts for timing against z3's optimizer.

    gen-opt.py SEED [--size N] [--for ours|z3|args] [--kind uf-ring]

Kinds by seed in turn: bit-vector objectives under box priority over sums
and bounds of N 12-bit words; integer objectives in priority order over a
bounded system of N variables; one Real, Int or mixed objective over
unions of linear regions of N variables; weighted soft clauses over a
random 3-CNF of N atoms. --kind uf-ring instead: a Real objective over
if-then-else terms and an uninterpreted function at N points. Prints the
script for our driver (default) or for z3 (the same script with z3's own
priority option and without the driver's objective over the soft
formulas), or the driver's arguments (--for args).
"""
import argparse
import random


def num(n):
    return str(n) if n >= 0 else "(- %d)" % -n


def bv_box(rng, n):
    w = 12
    vs = ["b%d" % i for i in range(n)]
    lines = ["(set-logic QF_BV)"] + ["(declare-fun %s () (_ BitVec %d))" % (v, w) for v in vs]
    for i in range(n):
        a, b = rng.sample(vs, 2)
        lines.append("(assert (bvule (bvadd %s %s) (_ bv%d %d)))" % (a, b, rng.randint(100, 4000), w))
    objs = ["(%s %s)" % (rng.choice(["minimize", "maximize"]), v) for v in rng.sample(vs, min(4, n))]
    return lines, objs, ["opt_priority=0"], ["(set-option :opt.priority box)"]


def lin(rng, vs, k=3):
    return "(+ %s)" % " ".join("(* %s %s)" % (num(rng.randint(-3, 3)), v) for v in rng.sample(vs, min(k, len(vs))))


def int_lex(rng, n):
    vs = ["x%d" % i for i in range(n)]
    lines = ["(set-logic QF_LIA)"] + ["(declare-fun %s () Int)" % v for v in vs]
    lines += ["(assert (and (<= (- 50) %s) (<= %s 50)))" % (v, v) for v in vs]
    for _ in range(n):
        lines.append("(assert (<= %s %s))" % (lin(rng, vs), num(rng.randint(-20, 40))))
    objs = ["(%s %s)" % (rng.choice(["minimize", "maximize"]), lin(rng, vs)) for _ in range(2)]
    return lines, objs, ["opt_priority=1"], ["(set-option :opt.priority lex)"]


def linear(rng, n):
    sort = rng.choice(["Real", "Int", "Mixed"])
    vs = ["y%d" % i for i in range(n)]
    sorts = {v: ("Int" if sort == "Int" or (sort == "Mixed" and i % 2 == 0) else "Real")
             for i, v in enumerate(vs)}
    lines = ["(declare-fun %s () %s)" % (v, sorts[v]) for v in vs]
    lines += ["(assert (and (<= (- 100) %s) (< %s 100)))" % (v, v) for v in vs]
    for _ in range(n // 2 + 1):
        regions = ["(and %s)" % " ".join("(%s %s %s)" % (rng.choice(["<", "<=", ">", ">="]), lin(rng, vs),
                                                         num(rng.randint(-10, 10)))
                                         for _ in range(2))
                   for _ in range(2)]
        lines.append("(assert (or %s))" % " ".join(regions))
    objs = ["(%s %s)" % (rng.choice(["minimize", "maximize"]), lin(rng, vs))]
    return lines, objs, ["opt_priority=1"], []


def uf_ring(rng, n):
    """N points x_i with f bounded at each, some pairs tied by equal values
    or small sums; maximize the sum over the ring of ite(x_i < x_(i+1),
    f(x_i), x_(i+1) - f(x_i)). z3's optimizer misses these optima (its
    plain solver confirms ours)."""
    xs = ["x%d" % i for i in range(n)]
    lines = ["(set-logic QF_UFLRA)", "(declare-fun f (Real) Real)"]
    for x in xs:
        lines.append("(declare-fun %s () Real)" % x)
        lo = rng.randint(-5, 0)
        lines.append("(assert (and (<= %s %s) (< %s %s)))" % (num(lo), x, x, num(lo + rng.randint(1, 6))))
        lo = rng.randint(-5, 0)
        lines.append("(assert (and (<= %s (f %s)) (<= (f %s) %s)))" % (num(lo), x, x, num(lo + rng.randint(1, 6))))
    for _ in range(n // 2):
        a, b = rng.sample(xs, 2)
        lines.append("(assert (or (= %s %s) (< (+ (f %s) (f %s)) %s)))" % (a, b, a, b, num(rng.randint(-2, 4))))
    terms = ["(ite (< %s %s) (f %s) (- %s (f %s)))" % (xs[i], xs[(i + 1) % n], xs[i], xs[(i + 1) % n], xs[i])
             for i in range(n)]
    return lines, ["(maximize (+ %s))" % " ".join(terms)], ["opt_priority=0"], []


def soft(rng, n):
    atoms = ["a%d" % i for i in range(n)]
    lit = lambda: rng.choice(atoms) if rng.random() < 0.5 else "(not %s)" % rng.choice(atoms)
    lines = ["(set-option :produce-unsat-cores true)"] + ["(declare-fun %s () Bool)" % a for a in atoms]
    for _ in range(2 * n):
        lines.append("(assert (or %s %s %s))" % (lit(), lit(), lit()))
    for _ in range(n):
        lines.append("(assert-soft (and %s %s) :weight %d :id goal)" % (lit(), lit(), rng.randint(1, 9)))
    return lines, ["(minimize goal)"], ["opt_maxsat_engine=1"], []


def main():
    p = argparse.ArgumentParser()
    p.add_argument("seed", type=int)
    p.add_argument("--size", type=int, default=8)
    p.add_argument("--for", dest="target", choices=["ours", "z3", "args"], default="ours")
    p.add_argument("--kind", choices=["uf-ring"], help="this kind instead of the seed's")
    a = p.parse_args()
    rng = random.Random(a.seed)
    kinds = [bv_box, int_lex, linear, soft]
    kind = uf_ring if a.kind == "uf-ring" else kinds[a.seed % len(kinds)]
    lines, objs, fields, z3_options = kind(rng, max(2, a.size))
    if a.target == "args":
        print(" ".join("--opt-set %s" % f for f in fields))
        return
    if a.target == "z3":
        lines = z3_options + lines
        if kind is soft:
            objs = []
    print("\n".join(lines + objs + ["(check-sat)", "(get-objectives)"]))


if __name__ == "__main__":
    main()
