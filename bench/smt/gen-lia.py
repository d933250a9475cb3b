#!/usr/bin/env python3
"""Random linear integer arithmetic scripts for differential runs.

    gen-lia.py SEED [--size N]
               [--kind bounded|gcd|knapsack|unbounded|idl|jobshop|uflia|ufidl|groups]

Writes one script to standard output. bounded (QF_LIA): boxed integer
variables under inequalities, equalities and disequalities with integer
coefficients, Boolean structure, push/pop and several check-sats. gcd:
equalities whose coefficients share factors, so that many have no integer
solution although their rational relaxation has one. knapsack: a weighted
sum equal to a capacity with bounded item counts and a value bound.
unbounded: no bounds at all, equalities and inequalities with larger
coefficients. idl and jobshop (QF_IDL): difference constraints x - y op k,
jobshop in the shape of job-shop scheduling. uflia (QF_UFLIA): boxed
integer systems whose terms include applications of uninterpreted functions
over the integers, so that congruence and arithmetic must agree on them.
ufidl (QF_UFIDL): difference constraints t - u op k and bounds t op k whose
terms are integer constants, applications of f (Int) Int and g (Int Int)
Int, nested, and term if-then-else; a Boolean function p (Int) Bool,
Boolean constants, equalities of terms (that congruence carries to their
images) and distinct over two or three terms.
The same seed gives the same script.
"""
import argparse
import random

from jobshop import jobshop as shared_jobshop


def num(k):
    return str(k) if k >= 0 else f"(- {-k})"


def linear(rng, xs, width, coeffs):
    terms = []
    for x in rng.sample(xs, min(width, len(xs))):
        c = rng.choice(coeffs)
        terms.append(x if c == 1 else f"(* {num(c)} {x})")
    return terms[0] if len(terms) == 1 else "(+ " + " ".join(terms) + ")"


def formula(rng, atom, depth):
    if depth == 0 or rng.random() < 0.4:
        a = atom()
        return f"(not {a})" if rng.random() < 0.2 else a
    k = rng.choice(["or", "or", "and", "=>", "not"])
    if k == "not":
        return f"(not {formula(rng, atom, depth - 1)})"
    return f"({k} {formula(rng, atom, depth - 1)} {formula(rng, atom, depth - 1)})"


def header(logic, xs):
    return [f"(set-logic {logic})"] + [f"(declare-fun {x} () Int)" for x in xs]


def with_checks(rng, out, atom, n):
    depth = 0
    for _ in range(rng.randint(2, 4)):
        for _ in range(rng.randint(max(1, n // 2), n)):
            out.append(f"(assert {formula(rng, atom, rng.randint(0, 2))})")
        out.append("(check-sat)")
        if rng.random() < 0.6:
            out.append("(push 1)")
            depth += 1
        elif depth > 0:
            out.append("(pop 1)")
            depth -= 1
            out.append("(check-sat)")
    return out


def bounded(rng, n, box):
    xs = [f"x{i}" for i in range(max(2, n // 3))]
    out = header("QF_LIA", xs)
    for x in xs:
        out.append(f"(assert (and (<= {num(-box)} {x}) (<= {x} {box})))")
    ops = ["<", "<=", ">", ">=", "=", "distinct", "<=", "="]
    coeffs = [-3, -2, -1, 1, 1, 2, 3, 4]

    def atom():
        op = rng.choice(ops)
        return f"({op} {linear(rng, xs, rng.randint(1, 3), coeffs)} {num(rng.randint(-6, 6))})"

    return with_checks(rng, out, atom, n)


def gcd_kind(rng, n):
    xs = [f"x{i}" for i in range(max(2, n // 3))]
    out = header("QF_LIA", xs)
    for _ in range(rng.randint(1, 3)):
        f = rng.choice([2, 3, 4, 6])
        lhs = linear(rng, xs, rng.randint(2, 3), [f * c for c in (-3, -2, -1, 1, 2, 3)])
        out.append(f"(assert (= {lhs} {num(rng.randint(-10, 10))}))")
    coeffs = [-5, -3, -2, -1, 1, 2, 3, 5]

    def atom():
        op = rng.choice(["<=", ">=", "=", "<", ">"])
        return f"({op} {linear(rng, xs, rng.randint(1, 3), coeffs)} {num(rng.randint(-20, 20))})"

    return with_checks(rng, out, atom, max(2, n // 2))


def knapsack(rng, n):
    k = max(3, n // 2)
    xs = [f"x{i}" for i in range(k)]
    out = header("QF_LIA", xs)
    weights = [rng.randint(2, 15) for _ in xs]
    values = [rng.randint(1, 10) for _ in xs]
    for x in xs:
        out.append(f"(assert (and (<= 0 {x}) (<= {x} {rng.randint(1, 4)})))")
    cap = rng.randint(10, 8 * k)
    wsum = " ".join(f"(* {w} {x})" for w, x in zip(weights, xs))
    vsum = " ".join(f"(* {v} {x})" for v, x in zip(values, xs))
    out.append(f"(assert (= (+ {wsum}) {cap}))")
    out.append("(check-sat)")
    out.append("(push 1)")
    out.append(f"(assert (>= (+ {vsum}) {rng.randint(cap // 3, cap)}))")
    out.append("(check-sat)")
    out.append("(pop 1)")
    out.append(f"(assert (distinct {xs[0]} {xs[1]}))")
    out.append("(check-sat)")
    return out


def unbounded(rng, n):
    xs = [f"x{i}" for i in range(max(2, n // 3))]
    out = header("QF_LIA", xs)
    coeffs = [-7, -5, -3, -2, 2, 3, 5, 7, 1, -1]

    def atom():
        op = rng.choice(["<=", ">=", "=", "<", ">", "distinct"])
        return f"({op} {linear(rng, xs, rng.randint(2, 3), coeffs)} {num(rng.randint(-30, 30))})"

    return with_checks(rng, out, atom, max(2, n // 2))


def groups(rng, n):
    # Thin strips lo <= sum <= lo or lo + 1 alternately over A's variables
    # (a*, s*) and B's (b*, s*), in boxes: read with the assertions
    # alternately in two interpolation groups (diff-z3), conflicts whose
    # cuts would combine both groups' own variables.
    shared = [f"s{i}" for i in range(2)]
    own = {"a": [f"a{i}" for i in range(2)], "b": [f"b{i}" for i in range(2)]}
    out = header("QF_LIA", own["a"] + shared + own["b"])
    coeffs = [-7, -5, -3, -2, 2, 3, 5, 7]
    for k in range(2 * max(2, n // 3)):
        xs = own["ab"[k % 2]] + shared
        t = linear(rng, xs, rng.randint(2, 3), coeffs)
        lo = rng.randint(-10, 10)
        out.append(f"(assert (and (<= {num(lo)} {t}) (<= {t} {num(lo + rng.randint(0, 1))})))")
    # After an even number of strips, bounds alternate A's and B's too.
    for x in [own["a"][0], own["b"][0], own["a"][1], own["b"][1]] + shared:
        out.append(f"(assert (and (<= {num(-20)} {x}) (<= {x} 20)))")
    out.append("(check-sat)")
    return out


def idl(rng, n):
    xs = [f"x{i}" for i in range(max(3, n // 2))]
    out = header("QF_IDL", xs)

    def atom():
        x, y = rng.sample(xs, 2)
        op = rng.choice(["<", "<=", ">", ">=", "=", "distinct", "<=", "<="])
        if rng.random() < 0.15:
            return f"({op} {x} {num(rng.randint(-9, 9))})"
        return f"({op} (- {x} {y}) {num(rng.randint(-9, 9))})"

    return with_checks(rng, out, atom, n)


def uflia(rng, n):
    xs = [f"x{i}" for i in range(max(3, n // 3))]
    out = header("QF_UFLIA", xs)
    out += ["(declare-fun f (Int) Int)", "(declare-fun g (Int Int) Int)"]
    terms = xs + [f"(f {x})" for x in rng.sample(xs, 2)]
    terms += [f"(g {a} {b})" for a, b in [rng.sample(xs, 2)]] + ["(f (f x0))"]
    for x in xs:
        out.append(f"(assert (and (<= {num(-6)} {x}) (<= {x} 6)))")
    coeffs = [-3, -2, -1, 1, 1, 2, 3]

    def atom():
        if rng.random() < 0.25:
            a, b = rng.sample(terms, 2)
            return f"({rng.choice(['=', 'distinct'])} {a} {b})"
        op = rng.choice(["<", "<=", ">", ">=", "=", "distinct", "<="])
        return f"({op} {linear(rng, terms, rng.randint(1, 3), coeffs)} {num(rng.randint(-8, 8))})"

    return with_checks(rng, out, atom, n)


def ufidl(rng, n):
    xs = [f"x{i}" for i in range(max(3, n // 3))]
    bools = [f"b{i}" for i in range(2)]
    out = header("QF_UFIDL", xs) + [f"(declare-fun {b} () Bool)" for b in bools]
    out += ["(declare-fun f (Int) Int)", "(declare-fun g (Int Int) Int)",
            "(declare-fun p (Int) Bool)"]

    def term(depth):
        r = rng.random()
        if depth == 0 or r < 0.45:
            return rng.choice(xs)
        if r < 0.7:
            return f"(f {term(depth - 1)})"
        if r < 0.88:
            return f"(g {term(depth - 1)} {term(depth - 1)})"
        return f"(ite {atom(depth - 1)} {term(depth - 1)} {term(depth - 1)})"

    def atom(depth):
        r = rng.random()
        if r < 0.45:
            op = rng.choice(["<", "<=", ">", ">=", "=", "distinct", "<=", "<="])
            return f"({op} (- {term(depth)} {term(depth)}) {num(rng.randint(-6, 6))})"
        if r < 0.55:
            op = rng.choice(["<", "<=", ">", ">=", "="])
            return f"({op} {term(depth)} {num(rng.randint(-6, 6))})"
        if r < 0.72:
            # Mostly between plain constants, whose equality congruence
            # carries to their images.
            a, b = rng.sample(xs, 2) if rng.random() < 0.5 else (term(depth), term(depth))
            return f"(= {a} {b})"
        if r < 0.8:
            ts = " ".join(term(depth) for _ in range(rng.randint(2, 3)))
            return f"(distinct {ts})"
        if r < 0.92:
            return f"(p {term(depth)})"
        return rng.choice(bools)

    return with_checks(rng, out, lambda: atom(2), n)


def jobshop(rng, n):
    return shared_jobshop(rng, n, "QF_IDL", "Int", str)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("seed", type=int)
    ap.add_argument("--size", type=int, default=10)
    ap.add_argument("--kind", default="bounded")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    n = args.size
    kinds = {
        "bounded": lambda: bounded(rng, n, rng.choice([2, 5, 20])),
        "gcd": lambda: gcd_kind(rng, n),
        "groups": lambda: groups(rng, n),
        "knapsack": lambda: knapsack(rng, n),
        "unbounded": lambda: unbounded(rng, n),
        "idl": lambda: idl(rng, n),
        "jobshop": lambda: jobshop(rng, n),
        "uflia": lambda: uflia(rng, n),
        "ufidl": lambda: ufidl(rng, n),
    }
    print("\n".join(kinds[args.kind]()))


if __name__ == "__main__":
    main()
