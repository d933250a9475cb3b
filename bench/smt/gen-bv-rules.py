#!/usr/bin/env python3
"""Bit-vector scripts aimed at the generated rewrite rules.

    gen-bv-rules.py RULES_SOURCE[:RULES_SOURCE...] SEED [--per-rule N] [--widths 1,2,...]

Reads the rule texts from the RULES_SOURCE files (the C++ files that define
the rule classes) and writes one script to standard output: for every rule, N
assertions built from the rule's own pattern, with variables and numerals
of the given widths (numerals biased to 0, 1, all ones and powers of two,
names tied by an identity condition the same term). Bit-vector patterns
are asserted as (= r P) over a fresh r. Ill-sorted draws are skipped. With
--list, prints the rule texts instead, one per line.
"""
import argparse
import random
import re
import sys

INDEXED = {"sext": "sign_extend", "zext": "zero_extend", "bvrol": "rotate_left",
           "bvror": "rotate_right"}
SAME_WIDTH = {"bvand", "bvor", "bvxor", "bvadd", "bvsub", "bvmul", "bvudiv", "bvsdiv",
              "bvurem", "bvsrem", "bvlshl", "bvlshr", "bvashr"}
PREDICATES = {"bvult", "bvslt", "bvule", "bvsle"}
SMT_NAME = {"bvlshl": "bvshl"}


def rule_texts(sources):
    text = "".join(open(f).read() for f in sources.split(":"))
    # A long text is written as adjacent string literals.
    return ["".join(re.findall(r'"([^"]*)"', m.group(1)))
            for m in re.finditer(r'RULE\(\s*\w+,\s*((?:"[^"]*"\s*)+)', text)]


def split_top(body):
    items, depth, start = [], 0, 0
    i = 0
    while i < len(body):
        depth += {"(": 1, ")": -1}.get(body[i], 0)
        if depth == 0 and body.startswith(", ", i):
            items.append(body[start:i])
            start = i + 2
            i += 2
            continue
        i += 1
    items.append(body[start:])
    return items


def parse(text):
    """A pattern as nested tuples: ("op", name, args) or ("name", n) or ("lit", v)."""
    pos = 0

    def term():
        nonlocal pos
        if text.startswith("(", pos):
            pos += 1
            left = term()
            assert text.startswith(" == ", pos)
            pos += 4
            right = term()
            pos += 1
            return ("op", "==", [left, right])
        m = re.compile(r"-?\d+|[A-Za-z0-9]+(?:_\d+)?").match(text, pos)
        tok = m.group(0)
        pos = m.end()
        if re.fullmatch(r"-?\d+", tok):
            return ("lit", int(tok))
        if not text.startswith("(", pos):
            return ("name", tok)
        pos += 1
        args = []
        while True:
            args.append(term())
            if text.startswith(", ", pos):
                pos += 2
                continue
            pos += 1
            return ("op", tok, args)

    return term()


class Instance:
    def __init__(self, rng, widths, ties, values):
        self.rng = rng
        self.widths = widths
        self.base = rng.choice(widths)
        self.ties = ties
        self.values = values
        self.bound = {}
        self.indices = {}
        self.decls = []

    def width(self):
        return self.base if self.rng.random() < 0.75 else self.rng.choice(self.widths)

    def numeral(self, w, value=None):
        if value == -1:
            value = (1 << w) - 1
        if value is None:
            r = self.rng.random()
            top = (1 << w) - 1
            if r < 0.2:
                value = 0
            elif r < 0.35:
                value = 1 & top
            elif r < 0.5:
                value = top
            elif r < 0.7:
                value = 1 << self.rng.randrange(w)
            else:
                value = self.rng.randrange(1 << w)
        return (f"(_ bv{value & ((1 << w) - 1)} {w})", w)

    def leaf(self, name, next_var, forced=None):
        if name in self.ties and self.ties[name] in self.bound:
            return self.bound[self.ties[name]]
        if name in self.bound:
            return self.bound[name]
        w = forced or self.width()
        if name in self.values:
            t = self.numeral(w, self.values[name])
        elif name.startswith("c") or self.rng.random() < 0.3:
            t = self.numeral(w)
        else:
            v = f"v{next_var()}"
            self.decls.append(f"(declare-fun {v} () (_ BitVec {w}))")
            t = (v, w)
        self.bound[name] = t
        return t

    def is_numeral_name(self, node):
        return node[0] == "name" and (node[1].startswith("c") or node[1] in self.values)

    def condition(self, node, next_var):
        """An if-then-else condition: a Boolean variable for a name."""
        if node[0] != "name":
            built = self.build(node, next_var)
            return None if built is None or built[1] != 0 else built[0]
        if node[1] not in self.bound:
            v = f"b{next_var()}"
            self.decls.append(f"(declare-fun {v} () Bool)")
            self.bound[node[1]] = (v, 0)
        return self.bound[node[1]][0]

    def index(self, node):
        if node[0] == "lit":
            return node[1]
        name = node[1]
        if name not in self.indices:
            pick = self.rng.randrange(5)
            self.indices[name] = [0, self.base - 1, self.base, self.base + 1,
                                  self.rng.randrange(2 * self.base + 2)][pick]
        return self.indices[name]

    def build(self, node, next_var):
        kind = node[0]
        if kind == "name":
            return self.leaf(node[1], next_var)
        if kind == "lit":
            w = self.width()
            return self.numeral(w, node[1] if node[1] >= 0 else (1 << w) - 1)
        op, args = node[1], node[2]
        if op == "extract":
            m, lo = self.index(args[0]), self.index(args[1])
            built = self.build(args[2], next_var)
            if built is None or not (lo <= m < built[1]):
                return None
            t, w = built
            return (f"((_ extract {m} {lo}) {t})", m - lo + 1)
        if op == "ite":
            cond = self.condition(args[0], next_var)
            branches = [self.build(a, next_var) for a in args[1:]]
            if cond is None or any(b is None for b in branches):
                return None
            (a, wa), (b, wb) = branches
            if wa != wb:
                return None
            return (f"(ite {cond} {a} {b})", wa)
        if op in INDEXED:
            n = self.index(args[0])
            built = self.build(args[1], next_var)
            if built is None:
                return None
            t, w = built
            grows = op in ("sext", "zext")
            return (f"((_ {INDEXED[op]} {n}) {t})", w + n if grows else w)
        if (len(args) == 2 and op != "concat" and self.is_numeral_name(args[0])
                and args[1][0] == "op"):
            # A numeral beside a compound operand takes its width.
            right = self.build(args[1], next_var)
            if right is None:
                return None
            built = [self.leaf(args[0][1], next_var, right[1]), right]
        elif op == "==" and self.is_numeral_name(args[1]) and args[0][0] == "op":
            left = self.build(args[0], next_var)
            if left is None:
                return None
            built = [left, self.leaf(args[1][1], next_var, left[1])]
        else:
            built = [self.build(a, next_var) for a in args]
        if any(b is None for b in built):
            return None
        if op in ("bvnot", "bvneg"):
            return (f"({op} {built[0][0]})", built[0][1])
        (a, wa), (b, wb) = built
        if op == "concat":
            return (f"(concat {a} {b})", wa + wb)
        if wa != wb:
            return None
        if op == "==":
            return (f"(= {a} {b})", 0)
        if op in PREDICATES:
            return (f"({op} {a} {b})", 0)
        assert op in SAME_WIDTH, op
        return (f"({SMT_NAME.get(op, op)} {a} {b})", wa)


# Products whose shape survives only when their operands are made in a
# given order: a product keeps its operand of smaller term id first, so
# (x * y) * z stays as written only when z is made after x * y, and a
# variable's term is made where the script first uses it. Each case is the
# steps that fix that order, then the equality: a name declares a variable,
# "p" asserts a * b = r, "o" asserts a <= b (a made before b). In
# x * (y * z) == (x * z) * y and z * (x * y) == (z * y) * x the right side
# cannot keep its shape, so they have no case.
ORDERED_PRODUCTS = [
    ("a", "b", "p", "c", "(bvmul a (bvmul b c))", "(bvmul (bvmul a b) c)"),
    ("a", "b", "p", "c", "(bvmul b (bvmul a c))", "(bvmul (bvmul a b) c)"),
    ("a", "b", "o", "c", "(bvmul b (bvmul a c))", "(bvmul c (bvmul a b))"),
]


def ordered_products(rng, widths, per_case, next_var):
    lines = []
    for case in ORDERED_PRODUCTS:
        *steps, left, right = case
        for _ in range(per_case):
            w = rng.choice([w for w in widths if w <= 8] or widths)
            names = {}
            for step in steps:
                if step == "p":
                    r = f"r{next_var()}"
                    lines.append(f"(declare-fun {r} () (_ BitVec {w}))")
                    lines.append(f"(assert (= {r} (bvmul {names['a']} {names['b']})))")
                    continue
                if step == "o":
                    lines.append(f"(assert (bvule {names['a']} {names['b']}))")
                    continue
                names[step] = f"v{next_var()}"
                lines.append(f"(declare-fun {names[step]} () (_ BitVec {w}))")
            term = f"(= {left} {right})"
            for n, v in names.items():
                term = re.sub(rf"\b{n}\b", v, term)
            lines.append(f"(assert {term})")
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("source")
    ap.add_argument("seed", type=int, nargs="?", default=1)
    ap.add_argument("--per-rule", type=int, default=6)
    ap.add_argument("--widths", default="1,2,3,4,5,6,7,8,32")
    ap.add_argument("--list", action="store_true")
    args = ap.parse_args()
    rules = rule_texts(args.source)
    if args.list:
        print("\n".join(rules))
        return
    rng = random.Random(args.seed)
    widths = [int(w) for w in args.widths.split(",")]
    counter = [0]

    def next_var():
        counter[0] += 1
        return counter[0]

    decls, asserts = [], []
    for sig in rules:
        body = sig[len("rewrite("):sig.rindex(") >> ")]
        items = split_top(body)
        ties, values = {}, {}
        for c in items[1:]:
            m = re.fullmatch(r"identity\((\w+), (\w+)\)", c)
            if m:
                ties[m.group(2)] = m.group(1)
            # A name the rule compares with a literal is that numeral.
            m = re.fullmatch(r"\(([a-z]\w*) == (-?\d+)\)", c)
            if m:
                values[m.group(1)] = int(m.group(2))
        pattern = parse(items[0])
        # Two multiplications or divisions of 32 bits take z3 more than
        # minutes to prove equal; the rules do not depend on the width, so
        # such patterns are drawn at the small widths.
        nonlinear = len(re.findall(r"bv(?:mul|udiv|urem|sdiv|srem)\(", items[0]))
        rule_widths = [w for w in widths if w <= 8] if nonlinear > 1 else widths
        made = 0
        for _ in range(50 * args.per_rule):
            if made == args.per_rule:
                break
            inst = Instance(rng, rule_widths or widths, ties, values)
            built = inst.build(pattern, next_var)
            if built is None:
                continue
            term, w = built
            decls.extend(inst.decls)
            if w == 0:
                asserts.append(f"(assert {term})")
            else:
                r = f"r{next_var()}"
                decls.append(f"(declare-fun {r} () (_ BitVec {w}))")
                asserts.append(f"(assert (= {r} {term}))")
            made += 1
        if made == 0:
            print(f"no instance of {sig}", file=sys.stderr)
    print("(set-logic QF_BV)")
    print("\n".join(decls))
    print("\n".join(asserts))
    print("\n".join(ordered_products(rng, widths, args.per_rule, next_var)))


if __name__ == "__main__":
    main()
