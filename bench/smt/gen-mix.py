#!/usr/bin/env python3
"""Random mixed-sort array scripts for differential runs against another solver.

    gen-mix.py SEED [--size N] [--bv] [--const-terms]

Writes one QF_AUFLIA script (QF_AUFBV with --bv, over words of three
widths) to standard output: arrays whose indices and elements are of
several sorts, arrays of arrays, constant arrays (of arrays too), functions
over mixed signatures returning Boolean and other values, if-then-else at
every sort, let, terms nested up to six deep, push and pop of several
levels at once, check-sat-assuming. With --const-terms the element of a
constant array is a term up to two deep (sums, reads, applications,
if-then-else) instead of a constant or a numeral. The same arguments give
the same script.
"""
import argparse
import random


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("seed", type=int)
    ap.add_argument("--size", type=int, default=10)
    ap.add_argument("--bv", action="store_true")
    ap.add_argument("--const-terms", action="store_true")
    args = ap.parse_args()
    size = args.size
    rng = random.Random(args.seed)
    bv = args.bv
    const_terms = args.const_terms
    if bv:
        W = rng.sample([1, 2, 3, 4, 8, 16], 3)
        base = [f"(_ BitVec {w})" for w in W]
        logic = "QF_AUFBV"
    else:
        base = ["Int"]
        logic = "QF_AUFLIA"
    sorts = base + ["Bool"]
    arrs = []
    for _ in range(rng.randint(1, 3)):
        i = rng.choice(base)
        e = rng.choice(base)
        arrs.append(f"(Array {i} {e})")
    if rng.random() < 0.5:
        arrs.append(f"(Array {base[0]} {arrs[0]})")
    allsorts = sorts + list(dict.fromkeys(arrs))
    consts = {s: [] for s in allsorts}
    out = [f"(set-logic {logic})"]
    k = 0
    for s in allsorts:
        for _ in range(rng.randint(1, 3) if s.startswith("(Array") else rng.randint(2, 4)):
            n = f"c{k}"
            k += 1
            consts[s].append(n)
            out.append(f"(declare-fun {n} () {s})")
    funs = []
    for j in range(rng.randint(1, 4)):
        args = [rng.choice([a for a in allsorts if a != "Bool"]) for _ in range(rng.randint(1, 3))]
        res = rng.choice(sorts)
        funs.append((f"f{j}", args, res))
        out.append(f"(declare-fun f{j} ({' '.join(args)}) {res})")

    def width(s):
        return int(s.split()[2][:-1])

    def lit(s):
        if s == "Int":
            v = rng.randint(-5, 9)
            return str(v) if v >= 0 else f"(- {-v})"
        if s == "Bool":
            return rng.choice(["true", "false"])
        if s.startswith("(_ BitVec"):
            w = width(s)
            return f"(_ bv{rng.randrange(1 << w)} {w})"
        depth = rng.randint(1, 2) if const_terms else 0
        return f"((as const {s}) {term(elem(s), depth)})"

    def index(s):
        # (Array I E): I is the first sort after "Array"
        inner = s[len("(Array "):-1]
        depth = 0
        for p, ch in enumerate(inner):
            if ch == "(":
                depth += 1
            elif ch == ")":
                depth -= 1
            elif ch == " " and depth == 0:
                return inner[:p], inner[p + 1:]
        raise ValueError(s)

    def elem(s):
        return index(s)[1]

    lets = [0]
    scope = []

    def term(s, d):
        r = rng.random()
        if d <= 0 or r < 0.2:
            for v, vs in reversed(scope):
                if vs == s and rng.random() < 0.5:
                    return v
            if consts.get(s) and rng.random() < 0.8:
                return rng.choice(consts[s])
            return lit(s)
        if r < 0.35:
            return f"(ite {term('Bool', d - 1)} {term(s, d - 1)} {term(s, d - 1)})"
        # select from an array whose element sort is s
        cand = [a for a in allsorts if a.startswith("(Array") and elem(a) == s]
        if r < 0.5 and cand:
            a = rng.choice(cand)
            return f"(select {term(a, d - 1)} {term(index(a)[0], d - 1)})"
        fc = [f for f in funs if f[2] == s]
        if r < 0.6 and fc:
            n, args, _ = rng.choice(fc)
            return f"({n} {' '.join(term(a, d - 1) for a in args)})"
        if r < 0.67 and s != "Bool" and not s.startswith("(Array"):
            lets[0] += 1
            v = f"l{lets[0]}"
            vs = rng.choice(sorts)
            bound = term(vs, d - 1)
            scope.append((v, vs))
            body = term(s, d - 1)
            scope.pop()
            return f"(let (({v} {bound})) {body})"
        if s.startswith("(Array"):
            i, e = index(s)
            return f"(store {term(s, d - 1)} {term(i, d - 1)} {term(e, d - 1)})"
        if s == "Bool":
            c = rng.random()
            if c < 0.25:
                t = rng.choice(allsorts)
                op = "=" if rng.random() < 0.7 else "distinct"
                n = 2 if op == "=" else rng.randint(2, 3)
                return f"({op} {' '.join(term(t, d - 1) for _ in range(n))})"
            if c < 0.45:
                t = rng.choice(base)
                if t == "Int":
                    op = rng.choice(["<=", "<", ">=", ">"])
                else:
                    op = rng.choice(["bvule", "bvult", "bvsle", "bvslt", "bvuge", "bvsgt"])
                return f"({op} {term(t, d - 1)} {term(t, d - 1)})"
            op = rng.choice(["and", "or", "not", "=>", "xor", "="])
            if op == "not":
                return f"(not {term('Bool', d - 1)})"
            return f"({op} {term('Bool', d - 1)} {term('Bool', d - 1)})"
        if s == "Int":
            c = rng.random()
            if c < 0.35:
                return f"(+ {term(s, d - 1)} {term(s, d - 1)})"
            if c < 0.55:
                return f"(- {term(s, d - 1)} {term(s, d - 1)})"
            if c < 0.75:
                return f"(* {rng.randint(0, 3)} {term(s, d - 1)})"
            if c < 0.85:
                return f"(- {term(s, d - 1)})"
            return f"(mod {term(s, d - 1)} {rng.randint(1, 4)})" if rng.random() < 0.5 else f"(div {term(s, d - 1)} {rng.randint(1, 4)})"
        w = width(s)
        c = rng.random()
        if c < 0.5:
            op = rng.choice(["bvadd", "bvsub", "bvand", "bvor", "bvxor", "bvmul", "bvshl", "bvlshr", "bvudiv", "bvurem"])
            return f"({op} {term(s, d - 1)} {term(s, d - 1)})"
        if c < 0.6:
            return f"({rng.choice(['bvnot', 'bvneg'])} {term(s, d - 1)})"
        other = rng.choice(base)
        ow = width(other)
        if ow > w:
            lo = rng.randint(0, ow - w)
            return f"((_ extract {lo + w - 1} {lo}) {term(other, d - 1)})"
        if ow < w:
            if rng.random() < 0.5:
                return f"((_ {rng.choice(['zero_extend', 'sign_extend'])} {w - ow}) {term(other, d - 1)})"
            rest = w - ow
            return f"(concat {term(other, d - 1)} {term(f'(_ BitVec {rest})', d - 1)})"
        return term(s, d - 1)

    bools = consts["Bool"]
    lvl = 0
    n = size
    for _ in range(n):
        r = rng.random()
        if r < 0.5:
            out.append(f"(assert {term('Bool', rng.randint(2, 6))})")
        elif r < 0.65:
            out.append("(push 1)")
            lvl += 1
        elif r < 0.75 and lvl > 0:
            p = rng.randint(1, lvl)
            out.append(f"(pop {p})")
            lvl -= p
        elif r < 0.88:
            out.append("(check-sat)")
        else:
            lits = []
            for _ in range(rng.randint(1, 3)):
                b = rng.choice(bools)
                lits.append(b if rng.random() < 0.5 else f"(not {b})")
            out.append(f"(check-sat-assuming ({' '.join(lits)}))")
    out.append("(check-sat)")
    print("\n".join(out))


if __name__ == "__main__":
    main()
