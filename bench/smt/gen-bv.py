#!/usr/bin/env python3
"""Random QF_BV scripts for differential runs against another solver.

    gen-bv.py SEED [--size N] [--max-width W] [--heavy-width W] [--uf | --chains | --congruence]

Writes one script to standard output over bit-vector constants of a few
widths (1 to 64, or to --max-width, up to 128): every operator, division and
remainder by variables that may be zero, shifts by variable amounts,
signed and unsigned comparisons, extract, concat, both extensions,
rotations, repeat, bvcomp, term if-then-else, push/pop and
check-sat-assuming. Multiplication, division and remainder keep to the
widths up to 16 bits, or up to --heavy-width. With --uf a QF_UFBV script: unary and binary
uninterpreted functions over each width join the terms. With --chains
an interpolation-minded script instead: its assertions alternate between an
A side and a B side (what itp_problem puts into the groups g1 and g2), each
bounding a shared word, a shared sum or a shifted shared word through words
of its own side, and most seeds make some pair of bounds cross; such
conflicts reach the integer encoding of the lazy engine's interpolation.
With --congruence a QF_UFBV script of the same A/B layout: one side makes
two shared words equal through comparisons, the other keeps applications
of shared functions to them apart, so that the bits refute an equality of
interface terms that congruence derived.
The same seed gives the same script.
"""
import argparse
import random

import scriptgen

BINARY = ["bvadd", "bvsub", "bvmul", "bvand", "bvor", "bvxor", "bvnand", "bvnor", "bvxnor",
          "bvudiv", "bvurem", "bvsdiv", "bvsrem", "bvsmod", "bvshl", "bvlshr", "bvashr"]
UNARY = ["bvnot", "bvneg"]
PRED = ["bvult", "bvule", "bvugt", "bvuge", "bvslt", "bvsle", "bvsgt", "bvsge", "="]
# Multiplication and division grow the circuits with the square of the
# width; the wide widths keep to the linear operators.
HEAVY = {"bvmul", "bvudiv", "bvurem", "bvsdiv", "bvsrem", "bvsmod"}


def assert_pair(rng, out, parts, a_words, other):
    """The A and then the B assertion of a pair; now and then A gets a
    disjunct that leaves the pair open, so that the search splits."""
    if rng.random() < 0.3:
        parts["a"] = f"(or {parts['a']} (= {rng.choice(a_words)} {other()}))"
    out.append(f"(assert {parts['a']})")
    out.append(f"(assert {parts['b']})")


def chains(rng, n):
    """Pairs of A and B assertions bounding one shared term from both sides."""
    w = rng.choice([4, 8, 12, 16])
    top = (1 << w) - 1
    shared = [f"s{i}" for i in range(max(2, n // 3))]
    side = {"a": [f"a{i}" for i in range(max(2, n // 2))], "b": [f"b{i}" for i in range(max(2, n // 2))]}
    out = ["(set-logic QF_BV)"]
    for v in shared + side["a"] + side["b"]:
        out.append(f"(declare-fun {v} () (_ BitVec {w}))")

    def num(v):
        return f"(_ bv{v % (1 << w)} {w})"

    def shared_term():
        r = rng.random()
        x, y = rng.sample(shared, 2)
        if r < 0.4:
            return x
        if r < 0.6:
            return f"(bvadd {x} {y})"
        if r < 0.8:
            return f"(bvadd {x} {num(rng.randrange(1, 8))})"
        return f"(bvsub {x} {y})"

    def local(s):
        v = rng.choice(side[s])
        r = rng.random()
        if r < 0.6:
            return v
        if r < 0.8:
            return f"(bvadd {v} {num(rng.randrange(1, 4))})"
        return f"(bvmul {num(rng.choice([2, 3]))} {v})"

    for _ in range(max(2, n // 2)):
        t = shared_term()
        # A keeps t at most lo, B at least hi: crossing bounds (hi > lo)
        # make the pair contradictory, unless a sum wraps around.
        lo = rng.randrange(0, top // 2)
        hi = lo + rng.choice([-2, 1, 1, 2, 5])
        a, b = local("a"), local("b")
        lower, upper = ("a", "b") if rng.random() < 0.5 else ("b", "a")
        parts = {
            lower: f"(and (bvule {t} {a if lower == 'a' else b}) (bvule {a if lower == 'a' else b} {num(lo)}))",
            upper: f"(and (bvule {num(hi)} {a if upper == 'a' else b}) (bvule {a if upper == 'a' else b} {t}))",
        }
        assert_pair(rng, out, parts, side["a"], lambda: num(top))
    out.append("(check-sat)")
    print("\n".join(out))


def congruence(rng, n):
    """Pairs of A and B assertions: words equal on one side, their images
    under shared functions apart on the other."""
    w = rng.choice([3, 4, 8])
    shared = [f"s{i}" for i in range(max(3, n // 3))]
    side = {"a": [f"a{i}" for i in range(2)], "b": [f"b{i}" for i in range(2)]}
    out = ["(set-logic QF_UFBV)"]
    for v in shared + side["a"] + side["b"]:
        out.append(f"(declare-fun {v} () (_ BitVec {w}))")
    out.append(f"(declare-fun h ((_ BitVec {w})) (_ BitVec {w}))")
    out.append(f"(declare-fun g ((_ BitVec {w}) (_ BitVec {w})) (_ BitVec {w}))")

    def equal(s, x, y):
        # x = y by two comparisons, directly or through a word of the side.
        if rng.random() < 0.5:
            return f"(and (bvule {x} {y}) (bvule {y} {x}))"
        v = rng.choice(side[s])
        return f"(and (bvule {x} {v}) (bvule {v} {y}) (bvule {y} {x}))"

    def image():
        # One application shape, for both words.
        r = rng.random()
        if r < 0.4:
            return lambda x: f"(h {x})"
        if r < 0.7:
            z = rng.choice(shared)
            return lambda x: f"(g {x} {z})"
        return lambda x: f"(h (h {x}))"

    def apart(s, x, y):
        # The same image of x and of y kept apart, directly or through a
        # word of the side.
        f = image()
        if rng.random() < 0.5:
            return f"(bvult {f(x)} {f(y)})"
        v = rng.choice(side[s])
        return f"(and (bvult {f(x)} {v}) (bvule {v} {f(y)}))"

    for _ in range(max(2, n // 3)):
        x, y = rng.sample(shared, 2)
        eq_side, apart_side = ("a", "b") if rng.random() < 0.5 else ("b", "a")
        parts = {eq_side: equal(eq_side, x, y), apart_side: apart(apart_side, x, y)}
        assert_pair(rng, out, parts, side["a"], lambda: rng.choice(shared))
    out.append("(check-sat)")
    print("\n".join(out))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("seed", type=int)
    ap.add_argument("--size", type=int, default=8)
    ap.add_argument("--max-width", type=int, default=64)
    ap.add_argument("--heavy-width", type=int, default=16)
    ap.add_argument("--uf", action="store_true")
    ap.add_argument("--chains", action="store_true")
    ap.add_argument("--congruence", action="store_true")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    n = args.size
    if args.chains:
        chains(rng, n)
        return
    if args.congruence:
        congruence(rng, n)
        return
    pool = [w for w in (1, 2, 3, 4, 5, 8, 12, 16, 32, 64, 128) if w <= args.max_width]
    widths = sorted(set(rng.sample(pool, min(3, len(pool)))))
    consts = {w: [f"v{w}_{i}" for i in range(max(2, n // 3))] for w in widths}
    bools = [f"b{i}" for i in range(2)]
    out = ["(set-logic QF_UFBV)" if args.uf else "(set-logic QF_BV)"]
    for w in widths:
        out += [f"(declare-fun {c} () (_ BitVec {w}))" for c in consts[w]]
        if args.uf:
            out.append(f"(declare-fun f{w} ((_ BitVec {w})) (_ BitVec {w}))")
            out.append(f"(declare-fun g{w} ((_ BitVec {w}) (_ BitVec {w})) (_ BitVec {w}))")
    out += [f"(declare-fun {b} () Bool)" for b in bools]

    def numeral(w):
        v = rng.choice([0, 1, (1 << w) - 1, 1 << (w - 1), rng.randrange(1 << w)])
        if w % 4 == 0 and rng.random() < 0.5:
            return "#x" + format(v, f"0{w // 4}x")
        if rng.random() < 0.5:
            return f"(_ bv{v} {w})"
        return "#b" + format(v, f"0{w}b")

    def term(w, depth):
        r = rng.random()
        if depth == 0 or r < 0.25:
            return numeral(w) if rng.random() < 0.25 else rng.choice(consts[w])
        if args.uf and rng.random() < 0.25:
            if rng.random() < 0.6:
                return f"(f{w} {term(w, depth - 1)})"
            return f"(g{w} {term(w, depth - 1)} {term(w, depth - 1)})"
        if r < 0.6:
            ops = [o for o in BINARY if w <= args.heavy_width or o not in HEAVY]
            return f"({rng.choice(ops)} {term(w, depth - 1)} {term(w, depth - 1)})"
        if r < 0.67:
            return f"({rng.choice(UNARY)} {term(w, depth - 1)})"
        if r < 0.74:
            k = rng.randrange(0, w + 3)
            op = rng.choice(["rotate_left", "rotate_right"])
            return f"((_ {op} {k}) {term(w, depth - 1)})"
        if r < 0.82:
            # A slice of a wider or equal word, or an extension of a
            # narrower one.
            src = rng.choice([v for v in widths if v >= w] or [w])
            lo = rng.randrange(0, src - w + 1)
            return f"((_ extract {lo + w - 1} {lo}) {term(src, depth - 1)})"
        if r < 0.88:
            narrower = [v for v in widths if v < w]
            if narrower:
                src = rng.choice(narrower)
                op = rng.choice(["zero_extend", "sign_extend"])
                return f"((_ {op} {w - src}) {term(src, depth - 1)})"
            return f"(bvnot {term(w, depth - 1)})"
        if r < 0.93:
            splits = [v for v in widths if v < w and (w - v) in widths]
            if splits:
                hi = rng.choice(splits)
                return f"(concat {term(hi, depth - 1)} {term(w - hi, depth - 1)})"
            if w == 1:
                src = rng.choice(widths)
                return f"(bvcomp {term(src, depth - 1)} {term(src, depth - 1)})"
            divisors = [d for d in widths if d < w and w % d == 0]
            if divisors:
                d = rng.choice(divisors)
                return f"((_ repeat {w // d}) {term(d, depth - 1)})"
            return f"(bvneg {term(w, depth - 1)})"
        return f"(ite {atom(depth - 1)} {term(w, depth - 1)} {term(w, depth - 1)})"

    def atom(depth):
        r = rng.random()
        if r < 0.85 or depth <= 0:
            w = rng.choice(widths)
            return f"({rng.choice(PRED)} {term(w, max(depth, 1))} {term(w, max(depth, 1))})"
        if r < 0.93:
            return rng.choice(bools)
        w = rng.choice(widths)
        return f"(distinct {term(w, 1)} {term(w, 1)} {term(w, 1)})"

    def formula(depth):
        return scriptgen.formula(rng, lambda: atom(2), depth, 0.4,
                                 [(0.65, "or"), (0.9, "and"), (1.0, "=>")], 0.3)

    for _ in range(max(2, n // 2)):
        out.append(f"(assert {formula(2)})")
    out.append("(check-sat)")
    scriptgen.push_pop_rounds(rng, out, 2, lambda: formula(2),
                              lambda: f"{rng.choice(bools)} (not {rng.choice(bools)})")
    out.append(f"(assert {formula(1)})")
    out.append("(check-sat)")
    print("\n".join(out))


if __name__ == "__main__":
    main()
