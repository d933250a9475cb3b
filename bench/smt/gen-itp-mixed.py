#!/usr/bin/env python3
"""Interpolation problems whose refutations equate an A-local and a B-local
term through arithmetic and then need that equality under a shared
function: the arithmetic proofs of such AB-mixed equalities must be split.

  gen-itp-mixed.py SEED [--size N] [--int] [--kind sums|split]

sums (the default): A holds a_i between bounds made of shared terms (so a_i
equals a shared sum) and bounds on f(a_i); B does the same for b_i with the
opposite bound on f(b_i) for some pairs, plus noise over the shared terms.

split: one A-local x and one B-local y that the arithmetic pins to the same
value v only together, and opposite facts on f(x) in A and f(ty) in B (ty
is y, -y, y + c or 2y). Each bound of x (and of y) is a constant bound on
its own side or a bound by a shared term c_k (a*c_k + b, b - c_k) whose
bridge to v lies on either side, sometimes through a second shared term
(three premises); over the integers some bounds are scaled, k*x <= k*t + d
with d < k, so that only tightening gives x <= t. The function is f(x),
f(x, 0), f(x, x), f(g(x)) or against a shared e (f(x) <= e < f(ty)), and
over the integers sometimes real-valued over to_real. Every shared term
takes a value that satisfies all the bounds and the noise at once, so the
script is unsatisfiable (by construction) only through x = ty under f,
and that equality mixes A's and B's symbols.

Prints the script with its assertions in the groups g1 (A) and g2 (B), one
check-sat and (get-interpolant (g1)).
"""
import argparse
import random
from fractions import Fraction


def main():
    p = argparse.ArgumentParser()
    p.add_argument("seed", type=int)
    p.add_argument("--size", type=int, default=4)
    p.add_argument("--int", action="store_true")
    p.add_argument("--kind", choices=["sums", "split"], default="sums")
    args = p.parse_args()
    rng = random.Random(args.seed)
    sort = "Int" if args.int else "Real"
    if args.kind == "split":
        print(split(rng, sort, max(1, args.size)))
        return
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


def split(rng, sort, size):
    integer = sort == "Int"

    def num(k):
        k = Fraction(k)
        if k.denominator != 1:
            return f"(/ {num(k.numerator)} {k.denominator})"
        k = int(k)
        if not integer and k >= 0:
            return f"{k}.0"
        if not integer:
            return f"(- {-k}.0)"
        return str(k) if k >= 0 else f"(- {-k})"

    def times(k, t):
        return t if k == 1 else f"(* {num(k)} {t})"

    A, B = [], []
    values = {}  # shared constant -> the value that satisfies every bound
    decls = []

    def fresh(val):
        c = f"c{len(values)}"
        values[c] = Fraction(val)
        decls.append(c)
        return c

    def shared_term(val):
        """A term over a fresh shared constant, and that constant's value,
        chosen so that the term equals val."""
        form = rng.choice(["plus", "scaled", "minus"])
        b = rng.randint(-5, 5)
        if form == "plus":
            c = fresh(val - b)
            return f"(+ {c} {num(b)})"
        if form == "minus":
            c = fresh(b - val)
            return f"(- {num(b)} {c})"
        a = rng.choice([2, 3, -2])
        if integer:
            b += (val - b) % a  # a divides val - b
        c = fresh(Fraction(val - b, a))
        return f"(+ {times(a, c)} {num(b)})"

    def side(home):
        return home if rng.random() < 0.5 else (B if home is A else A)

    def le(lhs, rhs, upper, k=1):
        """lhs <= rhs (upper) or rhs <= lhs, perhaps scaled by k with a slack
        that only integer tightening removes."""
        if k == 1:
            return f"(<= {lhs} {rhs})" if upper else f"(<= {rhs} {lhs})"
        d = rng.randint(1, k - 1)
        if upper:
            return f"(<= {times(k, lhs)} (+ {times(k, rhs)} {num(d)}))"
        return f"(<= (- {times(k, rhs)} {num(d)}) {times(k, lhs)})"

    def scale():
        return rng.choice([1, 1, 2, 3]) if integer else 1

    def bound(var, val, home, upper):
        """var <= val (upper) or var >= val, derived on home's side alone or
        through shared terms bridged on either side."""
        how = rng.choice(["const", "term", "term", "chain"])
        if how == "const":
            home.append(le(var, num(val), upper, scale()))
            return
        t = shared_term(val)
        home.append(le(var, t, upper, scale()))
        if how == "chain":
            u = shared_term(val)
            side(home).append(le(t, u, upper, scale()))
            t = u
        side(home).append(le(t, num(val), upper, scale()))

    v = rng.randint(-9, 9)
    x_pinned = rng.random() < 0.3
    if x_pinned and rng.random() < 0.5:
        A.append(f"(= x {num(v)})")
    else:
        bound("x", v, A, True)
        bound("x", v, A, False)
    form = rng.choice(["y", "neg", "offset", "double"])
    if form == "double" and integer and v % 2:
        form = "neg"
    if form == "y":
        w, ty = v, "y"
    elif form == "neg":
        w, ty = -v, "(- y)"
    elif form == "offset":
        k = rng.randint(-4, 4)
        w, ty = v - k, f"(+ y {num(k)})"
    else:
        w, ty = Fraction(v, 2), "(* 2 y)" if integer else "(* 2.0 y)"
    if not x_pinned and rng.random() < 0.4:
        B.append(f"(= y {num(w)})")
    else:
        bound("y", w, B, True)
        bound("y", w, B, False)

    # Under to_real when an integer script has a real-valued function.
    real_f = integer and rng.random() < 0.3
    fsort = "Real" if real_f else sort
    zero = "0.0" if fsort == "Real" else "0"

    def arg(t):
        return f"(to_real {t})" if real_f else t

    app = rng.choice(["f1", "f2", "ff", "nested", "e"])
    funs = []
    if app == "f2":
        funs.append(f"(declare-fun f ({fsort} {fsort}) {fsort})")
        fx, fy = f"(f {arg('x')} {zero})", f"(f {arg(ty)} {zero})"
    elif app == "ff":
        funs.append(f"(declare-fun f ({fsort} {fsort}) {fsort})")
        fx, fy = f"(f {arg('x')} {arg('x')})", f"(f {arg(ty)} {arg(ty)})"
    elif app == "nested":
        funs.append(f"(declare-fun g ({fsort}) {fsort})")
        funs.append(f"(declare-fun f ({fsort}) {fsort})")
        fx, fy = f"(f (g {arg('x')}))", f"(f (g {arg(ty)}))"
    else:
        funs.append(f"(declare-fun f ({fsort}) {fsort})")
        fx, fy = f"(f {arg('x')})", f"(f {arg(ty)})"
    if app == "e":
        funs.append(f"(declare-fun e () {fsort})")
        A.append(f"(<= {fx} e)")
        B.append(f"(< e {fy})")
    else:
        A.append(f"(< {zero} {fx})")
        B.append(f"(= {fy} {zero})")

    # Noise over the shared constants, true at their values.
    names = sorted(values)
    for _ in range(size if len(names) >= 2 else 0):
        p, q = rng.sample(names, 2)
        gap = values[p] - values[q]
        slack = -(-gap.numerator // gap.denominator) + rng.randint(0, 3)
        side(A).append(f"(<= {p} (+ {q} {num(slack)}))")
    rng.shuffle(A)
    rng.shuffle(B)

    # Integers under a real-valued function fit no logic the driver reads
    # (it reads them without a set-logic).
    out = [] if real_f else ["(set-logic QF_UFLIA)" if integer else "(set-logic QF_UFLRA)"]
    for name in decls + ["x", "y"]:
        out.append(f"(declare-fun {name} () {sort})")
    out += funs
    out += [f"(assert (! {a} :interpolation-group g1))" for a in A]
    out += [f"(assert (! {b} :interpolation-group g2))" for b in B]
    out.append("(check-sat)")
    out.append("(get-interpolant (g1))")
    return "\n".join(out)


if __name__ == "__main__":
    main()
