#!/usr/bin/env python3
"""Random linear real arithmetic scripts for differential runs.

    gen-lra.py SEED [--size N] [--kind dense|sparse|rdl|jobshop|uflra]

Writes one script to standard output. dense and sparse (QF_LRA): systems
of strict and non-strict inequalities, equalities and disequalities with
rational coefficients, under Boolean structure, with push/pop and several
check-sats. rdl and jobshop (QF_RDL): difference constraints x - y op k,
jobshop in the shape of job-shop scheduling (precedences within a job,
disjunctive resource constraints, a makespan bound). uflra (QF_UFLRA):
sparse systems whose terms include applications of uninterpreted functions
over reals and equalities between them. The same seed gives the same script.
"""
import argparse
import random

from jobshop import jobshop as shared_jobshop


def num(rng, lo=-9, hi=9):
    n = rng.randint(lo, hi)
    d = rng.choice([1, 1, 1, 2, 3])
    if d == 1:
        return f"{n}.0" if n >= 0 else f"(- {-n}.0)"
    return f"(/ {n}.0 {d}.0)" if n >= 0 else f"(- (/ {-n}.0 {d}.0))"


def linear(rng, xs, width):
    terms = []
    for x in rng.sample(xs, min(width, len(xs))):
        c = rng.choice([-3, -2, -1, -1, 1, 1, 1, 2, 3, "r"])
        if c == "r":
            terms.append(f"(* {num(rng, 1, 5)} {x})")
        elif c == 1:
            terms.append(x)
        elif c == -1:
            terms.append(f"(- {x})")
        else:
            terms.append(f"(* {c}.0 {x})" if c > 0 else f"(* (- {-c}.0) {x})")
    return terms[0] if len(terms) == 1 else "(+ " + " ".join(terms) + ")"


def lra_atom(rng, xs, width):
    op = rng.choice(["<", "<=", ">", ">=", "=", "distinct", "<=", "<"])
    return f"({op} {linear(rng, xs, rng.randint(1, width))} {num(rng)})"


def rdl_atom(rng, xs):
    x, y = rng.sample(xs, 2)
    op = rng.choice(["<", "<=", ">", ">=", "=", "distinct", "<=", "<="])
    if rng.random() < 0.15:
        return f"({op} {x} {num(rng)})"
    return f"({op} (- {x} {y}) {num(rng)})"


def formula(rng, atom, depth):
    r = rng.random()
    if depth == 0 or r < 0.4:
        a = atom()
        return f"(not {a})" if rng.random() < 0.2 else a
    k = rng.choice(["or", "or", "and", "=>", "not"])
    if k == "not":
        return f"(not {formula(rng, atom, depth - 1)})"
    return f"({k} {formula(rng, atom, depth - 1)} {formula(rng, atom, depth - 1)})"


def jobshop(rng, n):
    return shared_jobshop(rng, n, "QF_RDL", "Real", lambda k: f"{k}.0")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("seed", type=int)
    ap.add_argument("--size", type=int, default=10)
    ap.add_argument("--kind", default="dense")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    n = args.size
    if args.kind == "jobshop":
        print("\n".join(jobshop(rng, n)))
        return
    rdl = args.kind == "rdl"
    uf = args.kind == "uflra"
    xs = [f"x{i}" for i in range(max(3, n // 2))]
    base = list(xs)
    if uf:
        xs += [f"(f {x})" for x in rng.sample(base, 2)]
        xs += [f"(g {a} {b})" for a, b in [rng.sample(base, 2)]]
        xs += ["(f (f x0))"]
    bools = [f"b{i}" for i in range(2)]
    logic = "QF_RDL" if rdl else "QF_UFLRA" if uf else "QF_LRA"
    out = [f"(set-logic {logic})"]
    out += [f"(declare-fun {x} () Real)" for x in base]
    if uf:
        out += ["(declare-fun f (Real) Real)", "(declare-fun g (Real Real) Real)"]
        out += ["(declare-fun p (Real) Bool)"]
    out += [f"(declare-fun {b} () Bool)" for b in bools]
    width = len(xs) if args.kind == "dense" else 2
    if rdl:
        atom = lambda: rdl_atom(rng, xs)
    else:
        def atom():
            r = rng.random()
            if r < 0.05:
                return rng.choice(bools)
            if uf and r < 0.25:
                a, b = rng.sample(xs, 2)
                return f"(= {a} {b})" if rng.random() < 0.7 else f"(p {a})"
            return lra_atom(rng, xs, width)
    depth = 0
    for _ in range(rng.randint(2, 4)):
        for _ in range(rng.randint(n // 2, n)):
            out.append(f"(assert {formula(rng, atom, rng.randint(0, 2))})")
        out.append("(check-sat)")
        if rng.random() < 0.6:
            out.append("(push 1)")
            depth += 1
        elif depth > 0:
            out.append("(pop 1)")
            depth -= 1
            out.append("(check-sat)")
    print("\n".join(out))


if __name__ == "__main__":
    main()
