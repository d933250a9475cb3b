#!/usr/bin/env python3
"""Quantifier elimination of qecheck against z3.

Random linear problems: a Boolean combination of linear constraints over
quantified real and integer variables, quantified and free Boolean
variables and, in three more families, free real variables (reals only),
free integer variables (integers only), or free real and integer ones
sharing their constraints with quantified ones of the other type.
Every engine that takes the family eliminates the quantifiers; z3 proves
(exists V. body) <-> result valid for each answer, so the engines also
agree with one another.

    run-qe-z3.py QECHECK [COUNT] [SEED] [FAMILIES]

FAMILIES is a comma-separated list of family numbers (default 0,1,2).

Exit status 77 (skipped) when z3 is not installed.
"""
import os
import random
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import served  # noqa: E402
from z3session import Z3Session  # noqa: E402

# Engines for problems whose free variables are all Boolean, and for those
# with free real or integer variables (the hybrid core keeps Boolean
# variables only, and enumeration projects on Boolean atoms only).
HYBRID = ["-e", "hybrid", "-o", "qe.hybrid.partitioning_enabled=1"]
BOOLEAN_ENGINES = [
    ["-e", "hybrid"],
    HYBRID,
    HYBRID + ["-o", "qe.hybrid.dagostino_enabled=1"],
    HYBRID + ["-o", "qe.hybrid.threshold_enabled=1", "-o", "qe.hybrid.threshold_value=4"],
    HYBRID + ["-o", "qe.hybrid.backjumping_enabled=1"],
    HYBRID + ["-o", "qe.hybrid.backjumping_enabled=1", "-o", "qe.hybrid.dagostino_enabled=1"],
    ["-e", "brox"],
    ["-e", "brox", "-a", "lw"],
    ["-e", "structural"],
    ["-e", "structural", "-L", "H"],
    ["-e", "structural", "-L", "ACEGLP"],
    ["-e", "structural", "-L", "AP"],
]
THEORY_ENGINES = [
    ["-e", "brox", "-a", "lw"],
    ["-e", "brox", "-a", "fm"],
    ["-e", "structural", "-L", "ACEGLP"],
    ["-e", "structural", "-L", "EL"],
]


def linear(rng, nums):
    terms = []
    for v in rng.sample(nums, rng.randint(1, min(3, len(nums)))):
        c = rng.choice([-3, -2, -1, 1, 2, 3])
        terms.append((c, v))
    op = rng.choice(["<=", "<", ">=", ">", "="])
    return ("cmp", op, terms, rng.randint(-4, 4))


def eq(terms, const=0):
    return ("cmp", "=", terms, const)


# (quantified variables, problem) over x0, n0, n1 quantified and y0, m0 free.
DIVISIBILITY = [
    (["n0", "n1"], ("and", eq([(2, "n0"), (-1, "n1"), (-1, "y0")]), eq([(1, "n1"), (-3, "m0")]))),
    (["n0", "n1"], eq([(2, "n0"), (3, "n1"), (-1, "m0"), (-1, "y0")])),
    (["n0", "x0"], ("and", eq([(2, "n0"), (-1, "x0"), (-1, "y0")]), eq([(3, "x0"), (-1, "m0")]))),
    (["n0", "n1"], ("and", eq([(2, "n0"), (-1, "n1"), (-1, "m0")]), eq([(3, "n1"), (-1, "y0")]))),
    (["n0", "n1"], ("and", eq([(6, "n0"), (-2, "n1"), (-1, "y0")], 1), eq([(3, "n1"), (-1, "m0")], 2))),
    (["n0", "n1", "x0"], ("and", eq([(3, "n0"), (-1, "x0")]),
                          ("and", eq([(2, "n1"), (-1, "x0"), (-1, "m0")]), eq([(1, "x0"), (-1, "y0")])))),
    # With an inequality: y0 integral is the answer.
    (["n0", "n1"], ("and", eq([(2, "n0"), (-1, "n1"), (-1, "y0")]),
                    ("cmp", ">=", [(3, "n1"), (-1, "y0"), (-1, "m0")], 0))),
    # Inequalities only, coefficients above 1: the integer point chosen for
    # delta·n beyond a scaled bound must keep every residue.
    (["n0"], ("and", ("cmp", ">=", [(3, "n0"), (-1, "m0")], 0),
              ("cmp", "<=", [(3, "n0"), (-1, "y0")], 0))),
    (["n0"], ("and", ("cmp", ">", [(2, "n0"), (-1, "y0")], 0),
              ("cmp", "<", [(5, "n0"), (-1, "m0")], 3))),
    (["n0", "n1"], ("and", ("cmp", ">", [(2, "n0"), (-1, "y0")], 0),
                    ("and", ("cmp", "<", [(3, "n1"), (-2, "n0")], 1),
                     ("cmp", ">=", [(3, "n1"), (-1, "m0")], 0)))),
    (["n0", "n1"], ("and", ("cmp", "<=", [(2, "n0"), (3, "n1"), (-1, "m0")], 0),
                    ("and", ("cmp", ">=", [(2, "n0"), (3, "n1"), (-1, "y0")], 0),
                     ("cmp", ">", [(1, "n1"), (-1, "n0")], -2)))),
    # Equalities beside inequalities, and a real tied to both.
    (["n0"], ("and", eq([(2, "n0"), (-1, "m0")]), ("cmp", "<", [(5, "n0"), (-1, "y0")], 0))),
    (["n0", "x0"], ("and", ("cmp", ">=", [(2, "n0"), (-1, "x0")], 0),
                    ("and", ("cmp", "<=", [(3, "n0"), (1, "x0"), (-1, "y0")], 1),
                     ("cmp", ">", [(1, "x0"), (-1, "m0")], 0)))),
    (["n0", "n1"], ("or", ("and", eq([(3, "n0"), (-1, "n1"), (-1, "m0")]),
                           ("cmp", ">", [(2, "n1"), (-1, "y0")], 0)),
                    ("and", ("cmp", "<", [(4, "n0"), (-1, "y0")], 0),
                     ("cmp", ">=", [(2, "n0"), (-1, "m0")], 1)))),
]


def formula(rng, nums, bools, depth):
    if depth == 0 or rng.random() < 0.3:
        if bools and rng.random() < 0.35:
            b = ("var", rng.choice(bools))
            return ("not", b) if rng.random() < 0.4 else b
        return linear(rng, nums)
    op = rng.choice(["and", "and", "or", "imp", "not"])
    if op == "not":
        return ("not", formula(rng, nums, bools, depth - 1))
    return (op, formula(rng, nums, bools, depth - 1), formula(rng, nums, bools, depth - 1))


def aprob(f):
    kind = f[0]
    if kind == "var":
        return f[1]
    if kind == "not":
        return "!(%s)" % aprob(f[1])
    if kind == "cmp":
        lhs = " + ".join("%d * %s" % (c, v) if c >= 0 else "-%d * %s" % (-c, v) for c, v in f[2])
        return "(%s %s %d)" % (lhs, f[1], f[3])
    sym = {"and": "&", "or": "|", "imp": "->"}[kind]
    return "(%s %s %s)" % (aprob(f[1]), sym, aprob(f[2]))


def smt(f):
    kind = f[0]
    if kind == "var":
        return f[1]
    if kind == "not":
        return "(not %s)" % smt(f[1])
    if kind == "cmp":
        lhs = "(+ 0 %s)" % " ".join("(* %s %s)" % (num(c), v) for c, v in f[2])
        op = "distinct" if f[1] == "!=" else f[1]
        return "(%s %s %s)" % (op, lhs, num(f[3]))
    sym = {"and": "and", "or": "or", "imp": "=>"}[kind]
    return "(%s %s %s)" % (sym, smt(f[1]), smt(f[2]))


def num(c):
    return str(c) if c >= 0 else "(- %d)" % -c


# ---- the printed results, back to SMT-LIB

TOKEN = re.compile(r"\s*(f'\d+/\d+|\d+\.\d+|\d+|[A-Za-z_][A-Za-z0-9_$#.\[\]-]*|<->|->|<=|>=|!=|"
                   r"[()!&|<>=+\-*/:;]|xor|xnor|mod)")


class Reader:
    def __init__(self, text, types):
        self.toks = []
        pos = 0
        text = text.strip()
        while pos < len(text):
            m = TOKEN.match(text, pos)
            if not m:
                raise ValueError("cannot read %r" % text[pos:])
            self.toks.append(m.group(1))
            pos = m.end()
        self.i = 0
        self.types = types

    def peek(self):
        return self.toks[self.i] if self.i < len(self.toks) else None

    def take(self, tok=None):
        t = self.peek()
        if tok is not None and t != tok:
            raise ValueError("expected %s, found %s" % (tok, t))
        self.i += 1
        return t

    def expr(self):
        left = self.iff()
        if self.peek() == "->":
            self.take()
            return "(=> %s %s)" % (left, self.expr())
        return left

    def iff(self):
        left = self.disj()
        while self.peek() == "<->":
            self.take()
            left = "(= %s %s)" % (left, self.disj())
        return left

    def disj(self):
        left = self.conj()
        while self.peek() in ("|", "xor", "xnor"):
            op = self.take()
            right = self.conj()
            left = {"|": "(or %s %s)", "xor": "(xor %s %s)",
                    "xnor": "(= %s %s)"}[op] % (left, right)
        return left

    def conj(self):
        left = self.cmp()
        while self.peek() == "&":
            self.take()
            left = "(and %s %s)" % (left, self.cmp())
        return left

    def cmp(self):
        left = self.add()
        while self.peek() in ("<=", ">=", "<", ">", "=", "!="):
            op = self.take()
            right = self.add()
            left = "(%s %s %s)" % ("distinct" if op == "!=" else op, left, right)
        return left

    def add(self):
        left = self.mul()
        while self.peek() in ("+", "-"):
            op = self.take()
            left = "(%s %s %s)" % (op, left, self.mul())
        return left

    def mul(self):
        left = self.unary()
        while self.peek() in ("*", "/", "mod"):
            op = self.take()
            left = "(%s %s %s)" % ({"*": "*", "/": "/", "mod": "mod"}[op], left, self.unary())
        return left

    def unary(self):
        t = self.peek()
        if t == "!":
            self.take()
            return "(not %s)" % self.unary()
        if t == "-":
            self.take()
            return "(- %s)" % self.unary()
        if t == "(":
            self.take()
            e = self.expr()
            self.take(")")
            return e
        if t == "case":
            return self.case()
        if t == "floor":
            self.take()
            self.take("(")
            e = self.expr()
            self.take(")")
            return "(to_int %s)" % e
        self.take()
        if t == "TRUE":
            return "true"
        if t == "FALSE":
            return "false"
        if t.startswith("f'"):
            a, b = t[2:].split("/")
            return "(/ %s.0 %s.0)" % (a, b)
        if re.fullmatch(r"\d+(\.\d+)?", t):
            return t
        if t not in self.types:
            raise ValueError("unknown name %s" % t)
        return t

    def case(self):
        self.take("case")
        branches = []
        while self.peek() != "esac":
            c = self.expr()
            self.take(":")
            v = self.expr()
            self.take(";")
            branches.append((c, v))
        self.take("esac")
        out = "false"
        for c, v in reversed(branches):
            out = "(ite %s %s %s)" % ("true" if c == "TRUE" else c, v, out)
        return out


def valid(z3, problem, result, types, quantified):
    decls = "".join("(declare-const %s %s)\n" % (v, t) for v, t in types.items()
                    if v not in quantified)
    binders = " ".join("(%s %s)" % (v, types[v]) for v in quantified)
    body = smt(problem)
    text = "(set-logic ALL)\n%s(assert (not (= (exists (%s) %s) %s)))\n(check-sat)\n" % (
        decls, binders, body, result)
    answer = z3.ask(text, 20).strip()
    return {"unsat": True, "sat": False}.get(answer), text


def sampled(z3, problem, result, types, quantified):
    """z3 decides neither side's quantifier-free floors and divisibility
    well: compare them at sample points of the free variables instead, the
    problem as a satisfiability check with the point fixed."""
    free = [v for v in types if v not in quantified]
    decls = "".join("(declare-const %s %s)\n" % (v, t) for v, t in types.items())
    text = "(set-logic ALL)\n" + decls
    points = []
    for i in range(24):
        point = {v: ("%d" % (i % 9 - 4) if types[v] == "Int" else
                     "(/ %d.0 2.0)" % (i * 5 % 13 - 6)) for v in free}
        points.append(point)
        fix = "".join("(assert (= %s %s))" % (v, point[v]) for v in free)
        for side in (smt(problem), result):
            text += "(push)%s(assert %s)(check-sat)(pop)\n" % (fix, side)
    answers = z3.ask(text, 60).split()
    if len(answers) != 2 * len(points) or any(a not in ("sat", "unsat") for a in answers):
        return None, text
    return answers[0::2] == answers[1::2], text


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    qecheck = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 12
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    families = [int(f) for f in (sys.argv[4] if len(sys.argv) > 4 else "0,1,2").split(",")]
    if shutil.which("z3") is None:
        print("z3 not installed: skipped")
        return 77
    # Some ninety runs of each side: one process of each serves them all.
    z3 = Z3Session(shutil.which("z3"))
    rng = random.Random(seed)
    failures = 0
    checked = 0
    undecided = 0
    with tempfile.TemporaryDirectory() as tmp:
        for case in range(count):
            # Free real variables, free integer variables, or Boolean ones
            # only (over quantified reals and integers together).
            family = families[case % len(families)]
            theory_free = family != 0
            types = {"c0": "Bool", "b0": "Bool", "b1": "Bool"}
            if family == 0:
                types.update({"x0": "Real", "x1": "Real", "n0": "Int"})
                quantified = ["x0", "x1", "n0", "c0"]
            elif family == 1:
                types.update({"x0": "Real", "x1": "Real", "y0": "Real", "y1": "Real"})
                quantified = ["x0", "x1", "c0"]
            elif family == 2:
                types.update({"n0": "Int", "n1": "Int", "m0": "Int", "m1": "Int"})
                quantified = ["n0", "n1", "c0"]
            else:
                types.update({"x0": "Real", "n0": "Int", "y0": "Real", "m0": "Int"})
                quantified = ["x0", "n0", "c0"]
            nums = [v for v, t in types.items() if t != "Bool"]
            bools = [v for v, t in types.items() if t == "Bool"]
            problem = formula(rng, nums, bools, 4)
            if family == 4:
                types = {"x0": "Real", "n0": "Int", "n1": "Int", "y0": "Real", "m0": "Int"}
                quantified, problem = DIVISIBILITY[(case // len(families)) % len(DIVISIBILITY)]
            path = os.path.join(tmp, "p%d.aprob" % case)
            with open(path, "w") as f:
                for v, t in types.items():
                    f.write("VAR %s : %s;\n" % (v, {"Real": "real", "Int": "integer",
                                                   "Bool": "boolean"}[t]))
                f.write("ABSTRACT\nexists %s : (%s);\n" % (", ".join(quantified), aprob(problem)))
            for engine in THEORY_ENGINES if theory_free else BOOLEAN_ENGINES + THEORY_ENGINES[2:]:
                run = served.run([qecheck, path] + engine)
                label = "case %d %s" % (case, " ".join(engine))
                if run.returncode != 0:
                    print("%s: exit %d\n%s" % (label, run.returncode, run.stderr))
                    failures += 1
                    continue
                try:
                    result = Reader(run.stdout, types).expr()
                except ValueError as e:
                    print("%s: %s in %r" % (label, e, run.stdout))
                    failures += 1
                    continue
                check = sampled if family == 4 else valid
                ok, text = check(z3, problem, result, types, quantified)
                if ok is None:  # z3 gave no answer in its time
                    undecided += 1
                    continue
                checked += 1
                if not ok:
                    print("%s: not equivalent\n%s\nresult: %s" % (label, text, run.stdout))
                    failures += 1
    print("%d answers checked, %d undecided by z3, %d failures" % (checked, undecided, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
