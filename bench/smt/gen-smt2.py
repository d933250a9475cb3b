#!/usr/bin/env python3
"""Random SMT-LIB 2 scripts for the simplifier and preprocessing checks.

  gen-smt2.py --kind {bool,ite,lra,lia,uf,array,mixed} [--seed N] [--asserts K]
              [--depth D] [--vars V]

  gen-smt2.py --parse-bench N | --deep N

Writes one script on standard output: declarations, then K assertions built
from random terms of the kind (Boolean structure over atoms of the kind's
theory, term if-then-else, let bindings, definitions), ending with
(check-sat). The same seed gives the same script.
"""

import argparse
import random
import sys


class Gen:
    def __init__(self, rng, kind, depth, nvars):
        self.rng = rng
        self.kind = kind
        self.depth = depth
        self.ints = [f"i{k}" for k in range(nvars)]
        self.reals = [f"x{k}" for k in range(nvars)]
        self.bools = [f"b{k}" for k in range(nvars)]
        self.arrays = [f"a{k}" for k in range(max(2, nvars // 2))]
        self.lets = 0

    def arith_kind(self):
        if self.kind == "lra":
            return "Real"
        if self.kind in ("lia", "uf", "array", "ite"):
            return "Int"
        return self.rng.choice(["Int", "Real"])

    def numeral(self, sort):
        n = self.rng.randint(-6, 6)
        if sort == "Real" and self.rng.random() < 0.4:
            d = self.rng.randint(2, 5)
            text = f"(/ {abs(n)} {d})"
        else:
            text = str(abs(n))
        return f"(- {text})" if n < 0 else text

    def arith(self, sort, d):
        r = self.rng.random()
        if d <= 0 or r < 0.25:
            if self.rng.random() < 0.3:
                return self.numeral(sort)
            return self.rng.choice(self.ints if sort == "Int" else self.reals + self.ints)
        choice = self.rng.randrange(9 if sort == "Int" else 8)
        if choice == 0:
            return f"(+ {self.arith(sort, d - 1)} {self.arith(sort, d - 1)})"
        if choice == 1:
            return f"(- {self.arith(sort, d - 1)} {self.arith(sort, d - 1)})"
        if choice == 2:
            return f"(* {self.numeral(sort)} {self.arith(sort, d - 1)})"
        if choice == 3:
            return f"(- {self.arith(sort, d - 1)})"
        if choice == 4 and self.kind in ("ite", "mixed", "lia", "lra", "uf", "array"):
            return f"(ite {self.boolean(d - 1)} {self.arith(sort, d - 1)} {self.arith(sort, d - 1)})"
        if choice == 5 and self.kind in ("uf", "mixed"):
            return f"(f {self.arith('Int', d - 1)})" if sort == "Int" else f"(g {self.arith('Real', d - 1)})"
        if choice == 6 and self.kind in ("array", "mixed") and sort == "Int":
            return f"(select {self.array(d - 1)} {self.arith('Int', d - 1)})"
        if choice == 7 and sort == "Real":
            return f"(/ {self.arith(sort, d - 1)} {self.rng.choice([1, 2, 3, 4])})"
        if choice == 7 and sort == "Int":
            return f"(to_int (/ {self.arith('Int', d - 1)} {self.rng.choice([2, 3])}))"
        if choice == 8:
            return f"(* {self.arith(sort, d - 1)} {self.numeral(sort)})"
        return self.arith(sort, d - 1)

    def array(self, d):
        if d <= 0 or self.rng.random() < 0.4:
            if self.rng.random() < 0.2:
                return f"((as const (Array Int Int)) {self.numeral('Int')})"
            return self.rng.choice(self.arrays)
        return f"(store {self.array(d - 1)} {self.arith('Int', d - 1)} {self.arith('Int', d - 1)})"

    def atom(self, d):
        if self.kind == "bool":
            return self.rng.choice(self.bools)
        r = self.rng.random()
        if self.kind in ("uf", "mixed") and r < 0.15:
            return f"(p {self.arith('Int', d)})"
        if self.kind in ("array", "mixed") and r < 0.3:
            return f"(= {self.array(d)} {self.array(d)})"
        if r < 0.4:
            return self.rng.choice(self.bools)
        sort = self.arith_kind()
        op = self.rng.choice(["<=", "<", ">=", ">", "=", "=", "distinct"])
        return f"({op} {self.arith(sort, d)} {self.arith(sort, d)})"

    def boolean(self, d):
        if d <= 0 or self.rng.random() < 0.3:
            a = self.atom(max(d, 1))
            return f"(not {a})" if self.rng.random() < 0.3 else a
        c = self.rng.randrange(8)
        if c == 0:
            return f"(and {self.boolean(d - 1)} {self.boolean(d - 1)})"
        if c == 1:
            return f"(or {self.boolean(d - 1)} {self.boolean(d - 1)} {self.boolean(d - 1)})"
        if c == 2:
            return f"(not {self.boolean(d - 1)})"
        if c == 3:
            return f"(=> {self.boolean(d - 1)} {self.boolean(d - 1)})"
        if c == 4:
            return f"(= {self.boolean(d - 1)} {self.boolean(d - 1)})"
        if c == 5:
            return f"(ite {self.boolean(d - 1)} {self.boolean(d - 1)} {self.boolean(d - 1)})"
        if c == 6:
            self.lets += 1
            v = f"l{self.lets}"
            if self.kind == "bool":
                return f"(let (({v} {self.boolean(d - 1)})) (and {v} {self.boolean(d - 1)}))"
            sort = self.arith_kind()
            return f"(let (({v} {self.arith(sort, d - 1)})) (<= {v} {self.arith(sort, d - 1)}))"
        return f"(xor {self.boolean(d - 1)} {self.boolean(d - 1)})"

    def script(self, asserts):
        out = []
        for b in self.bools:
            out.append(f"(declare-fun {b} () Bool)")
        if self.kind != "bool":
            for i in self.ints:
                out.append(f"(declare-fun {i} () Int)")
            for x in self.reals:
                out.append(f"(declare-fun {x} () Real)")
        if self.kind in ("uf", "mixed"):
            out.append("(declare-fun f (Int) Int)")
            out.append("(declare-fun g (Real) Real)")
            out.append("(declare-fun p (Int) Bool)")
            out.append("(define-fun h ((u Int) (v Int)) Int (+ (f u) (* 2 v)))")
        if self.kind in ("array", "mixed"):
            for a in self.arrays:
                out.append(f"(declare-fun {a} () (Array Int Int))")
        for _ in range(asserts):
            out.append(f"(assert {self.boolean(self.depth)})")
        out.append("(check-sat)")
        return "\n".join(out) + "\n"


def parse_bench(rng, n):
    """n assertions over nested let terms and a chain of shared definitions."""
    out = [f"(declare-fun x{k} () Int)" for k in range(50)]
    out += [f"(declare-fun b{k} () Bool)" for k in range(10)]
    out.append("(declare-fun f (Int) Int)")
    out.append("(declare-fun p (Int) Bool)")
    out.append("(define-fun d0 () Bool (p x0))")
    for k in range(1, 100):
        out.append(f"(define-fun d{k} () Bool (and d{k - 1} (or b{k % 10} (p (f x{k % 50})))))")
    for i in range(n):
        a, b, c = rng.randrange(50), rng.randrange(50), rng.randrange(10)
        k = rng.randrange(100)
        out.append(f"(assert (let ((t1 (+ x{a} (* 3 x{b})))) (let ((t2 (+ t1 (f t1)))) "
                   f"(let ((t3 (* 2 t2))) (let ((e1 (<= t3 {i % 97}))) "
                   f"(let ((e2 (or b{c} e1 (p t2)))) (and (=> d{k} e2) (or e1 (not e2)))))))))")
    return "\n".join(out) + "\n"


def deep(n):
    """One assertion nested n deep."""
    body = "x"
    parts = []
    for k in range(n):
        parts.append("(f (+ y " if k % 2 == 0 else "(+ 1 ")
    closing = "".join("))" if k % 2 == 0 else ")" for k in range(n))
    return ("(declare-fun x () Int)(declare-fun y () Int)(declare-fun f (Int) Int)\n"
            f"(assert (<= {''.join(parts)}{body}{closing} 0))\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kind", default="mixed",
                    choices=["bool", "ite", "lra", "lia", "uf", "array", "mixed"])
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--asserts", type=int, default=20)
    ap.add_argument("--depth", type=int, default=4)
    ap.add_argument("--vars", type=int, default=4)
    ap.add_argument("--parse-bench", type=int, default=0)
    ap.add_argument("--deep", type=int, default=0)
    args = ap.parse_args()
    if args.parse_bench:
        sys.stdout.write(parse_bench(random.Random(args.seed), args.parse_bench))
        return
    if args.deep:
        sys.stdout.write(deep(args.deep))
        return
    g = Gen(random.Random(args.seed), args.kind, args.depth, args.vars)
    sys.stdout.write(g.script(args.asserts))


if __name__ == "__main__":
    main()
