#!/usr/bin/env python3
"""Random array scripts for differential runs against another solver.

    gen-arr.py SEED [--size N] [--kind K] [--logic QF_AX|QF_ALIA|QF_AUFLIA|QF_ABV|QF_AUFBV]
               [--const-terms]

Writes one script to standard output. Kinds: chain (store chains and reads
over them), swap (two swaps of the same or of different cells), ext
(disequal arrays that reads or stores force equal or apart), const
(constant arrays ((as const (Array Int Int)) 0) and stores over them),
nested (arrays of arrays), pushpop (push/pop and check-sat-assuming
around all of these), mixed (a bit of everything). QF_AX uses declared
index and element sorts, QF_ALIA integer indices and elements with linear
constraints, QF_AUFLIA adds uninterpreted functions over integers and
arrays, QF_ABV 3-bit indices and 4-bit elements with bvadd and bvule in
place of + and <=, QF_AUFBV adds uninterpreted functions to QF_ABV.
With --const-terms constant arrays appear in every kind, and their elements
are terms over the declared constants as often as not: sums, multiples and
differences (bvadd, bvmul and bvneg over bit vectors), reads of arrays and,
with uninterpreted functions, applications of g; without it the same
arguments give the scripts they gave before it existed. The same arguments
give the same script.
"""
import argparse
import random

import scriptgen


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("seed", type=int)
    ap.add_argument("--size", type=int, default=8)
    ap.add_argument("--kind", default="mixed")
    ap.add_argument("--logic", default="QF_ALIA")
    ap.add_argument("--const-terms", action="store_true")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    n = max(2, args.size)
    logic = args.logic
    ax = logic == "QF_AX"
    uf = logic in ("QF_AUFLIA", "QF_AUFBV")
    bv = logic in ("QF_ABV", "QF_AUFBV")
    isort = "Index" if ax else "(_ BitVec 3)" if bv else "Int"
    esort = "Element" if ax else "(_ BitVec 4)" if bv else "Int"

    def inum(k):
        return f"(_ bv{k % 8} 3)" if bv else str(k)

    def enum(k):
        return f"(_ bv{k % 16} 4)" if bv else str(k)
    asort = f"(Array {isort} {esort})"
    nsort = f"(Array {isort} {asort})"
    arrays = [f"a{k}" for k in range(max(2, n // 2))]
    idx = [f"i{k}" for k in range(max(2, n // 2))]
    elems = [f"e{k}" for k in range(max(2, n // 3))]
    nested = ["m0", "m1"] if args.kind in ("nested", "mixed") else []
    out = [f"(set-logic {logic})"]
    if ax:
        out += ["(declare-sort Index 0)", "(declare-sort Element 0)"]
    out += [f"(declare-fun {a} () {asort})" for a in arrays]
    out += [f"(declare-fun {m} () {nsort})" for m in nested]
    out += [f"(declare-fun {i} () {isort})" for i in idx]
    out += [f"(declare-fun {e} () {esort})" for e in elems]
    if uf:
        out += [f"(declare-fun f ({isort}) {isort})", f"(declare-fun g ({asort}) {esort})"]

    def index(depth):
        r = rng.random()
        if ax or depth == 0 or r < 0.7:
            return rng.choice(idx) if ax or rng.random() < 0.85 else inum(rng.randint(0, 3))
        if uf and r < 0.8:
            return f"(f {index(depth - 1)})"
        k = rng.randint(-1, 2)
        if bv:
            return f"(bvadd {rng.choice(idx)} {inum(k)})"
        return f"(+ {rng.choice(idx)} {k if k >= 0 else '(- 1)'})"

    def const_element():
        """A non-constant element: the array engines must equate it with the
        reads of the constant array through the other theories."""
        e, e2 = rng.choice(elems), rng.choice(elems)
        k = rng.randint(1, 3)
        shapes = [f"(select {rng.choice(arrays)} {rng.choice(idx)})"]
        if uf:
            shapes.append(f"(g {rng.choice(arrays)})")
        if bv:
            shapes += [f"(bvadd {e} {enum(k)})", f"(bvmul {enum(k + 1)} {e})", f"(bvneg {e})",
                       f"(bvadd {e} {e2})"]
        elif not ax:
            shapes += [f"(* {k + 1} {e})", f"(+ {e} {k})", f"(+ {e} {e2})",
                       f"(- {k} (* 2 {e}))", f"(- {e})"]
        return rng.choice(shapes)

    def const_array():
        v = rng.choice(elems) if ax else enum(rng.randint(0, 2))
        if args.const_terms and rng.random() < 0.5:
            v = const_element()
        return f"((as const {asort}) {v})"

    with_consts = args.kind in ("const", "mixed") or args.const_terms

    def array(depth):
        r = rng.random()
        if depth == 0 or r < 0.35:
            if with_consts and rng.random() < 0.25:
                return const_array()
            if nested and rng.random() < 0.2:
                return f"(select {rng.choice(nested)} {index(0)})"
            return rng.choice(arrays)
        if r < 0.85:
            return f"(store {array(depth - 1)} {index(depth - 1)} {element(depth - 1)})"
        return f"(ite {atom(depth - 1)} {array(depth - 1)} {array(depth - 1)})"

    def element(depth):
        r = rng.random()
        if depth == 0 or r < 0.45:
            return rng.choice(elems) if ax or rng.random() < 0.8 else enum(rng.randint(0, 2))
        if not ax and r < 0.55:
            return f"(bvadd {element(depth - 1)} {enum(1)})" if bv else f"(+ {element(depth - 1)} 1)"
        if uf and r < 0.62:
            return f"(g {array(depth - 1)})"
        return f"(select {array(depth - 1)} {index(depth - 1)})"

    def atom(depth):
        r = rng.random()
        if r < 0.3:
            return f"(= {array(depth)} {array(depth)})"
        if r < 0.55:
            return f"(= {element(depth)} {element(depth)})"
        if r < 0.7:
            return f"(= {index(depth)} {index(depth)})"
        if not ax and r < 0.85:
            return f"({'bvule' if bv else '<='} {element(depth)} {element(depth)})"
        if nested and r < 0.92:
            m = rng.choice(nested)
            return f"(= (select {m} {index(0)}) {array(depth)})"
        return f"(distinct {element(depth)} {element(depth)} {element(depth)})"

    def literal(depth):
        a = atom(depth)
        return f"(not {a})" if rng.random() < 0.35 else a

    def formula(depth):
        return scriptgen.formula(rng, lambda: atom(2), depth, 0.6, [(0.85, "or"), (1.0, "and")],
                                 0.35)

    def swap(a, i, j):
        return f"(store (store {a} {i} (select {a} {j})) {j} (select {a} {i}))"

    def special():
        """Assertions of the kind's own shape."""
        a, b = rng.sample(arrays, 2)
        i, j = rng.sample(idx, 2)
        e = rng.choice(elems)
        k = args.kind
        if k == "chain":
            chain = a
            for _ in range(rng.randint(2, 5)):
                chain = f"(store {chain} {rng.choice(idx)} {element(1)})"
            return [f"(= {b} {chain})", literal(1)]
        if k == "swap":
            i2, j2 = (i, j) if rng.random() < 0.6 else (j, i) if rng.random() < 0.5 else (i, rng.choice(idx))
            return [f"(not (= {swap(swap(a, i, j), i2, j2)} {a}))"]
        if k == "ext":
            shape = rng.random()
            if shape < 0.4:
                return [f"(= {a} (store {b} {i} (select {b} {i})))", f"(not (= {a} {b}))"]
            if shape < 0.7:
                return [f"(not (= {a} {b}))", f"(= (select {a} {i}) (select {b} {i}))"]
            return [f"(= (store {a} {i} {e}) (store {b} {i} {e}))", f"(not (= {a} {b}))"]
        if k == "const":
            c = const_array()
            return [f"(= {a} (store {c} {i} {e}))", literal(1)]
        if k == "nested" and nested:
            m = rng.choice(nested)
            return [f"(= (select (select (store {m} {i} {a}) {j}) {i}) {e})", literal(1)]
        return [formula(2)]

    body = []
    if args.kind == "pushpop":
        def index_literal():
            x, y = rng.sample(idx, 2)
            return f"(= {x} {y})" if rng.random() < 0.5 else f"(not (= {x} {y}))"
        scriptgen.push_pop_rounds(rng, body, rng.randint(2, 4), lambda: formula(2), index_literal,
                                  lambda: formula(1))
        body.append("(check-sat)")
    else:
        body += [f"(assert {s})" for s in special()]
        body += [f"(assert {formula(2)})" for _ in range(rng.randint(1, n))]
        body.append("(check-sat)")
    out += body
    print("\n".join(out))


if __name__ == "__main__":
    main()
