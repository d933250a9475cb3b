#!/usr/bin/env python3
"""The SMT abstraction engine's abstract machines against z3.

Random linear models over two integers and a Boolean, with random
predicates and the Boolean as a mirror: for every valuation v of the
abstraction variables z3 decides whether an initial state has v, and for
every pair (v, w) whether a transition goes from a state with v to one
with w. The abstract machine the driver prints (by the SMT engine's "fm",
"lw" and "allsmt", by the hybrid engine with its switches and by the
structural engine) must be exactly that existential abstraction for the
SMT and hybrid engines and contain it for the structural one (its
elimination reads integer atoms over the rationals, which over-approximates
soundly).

    run-cegar-z3.py CEGAR [COUNT] [SEED]

Exit status 77 (skipped) when z3 is not installed.
"""
import itertools
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import served  # noqa: E402

HYBRID = ["-e", "hybrid"]
PART = HYBRID + ["-o", "qe.hybrid.partitioning_enabled=1"]
CONFIGS = [
    ["-q", "fm"], ["-q", "lw"], ["-q", "allsmt"],
    HYBRID, PART,
    PART + ["-o", "qe.hybrid.threshold_enabled=1", "-o", "qe.hybrid.threshold_value=4"],
    HYBRID + ["-o", "qe.hybrid.backjumping_enabled=1"],
    PART + ["-o", "qe.hybrid.backjumping_enabled=1", "-o", "qe.hybrid.dagostino_enabled=1"],
    ["-e", "structural"],
]


def term(rng, names):
    parts = [str(rng.randint(-3, 3))]
    for n in names:
        c = rng.randint(-2, 2)
        if c:
            parts.append("%d * %s" % (c, n))
    return " + ".join(parts)


def atom(rng, names):
    op = rng.choice(["<", "<=", "=", ">=", ">"])
    return "%s %s %d" % (term(rng, names), op, rng.randint(-3, 3))


def smt(e, t):
    """A linear atom or conjunction written for SMV, as SMT-LIB at time t
    (next(v) is v at t + 1)."""
    toks = e.replace("(", " ( ").replace(")", " ) ").split()
    return to_smt(toks, t)


def to_smt(toks, t):
    # Tiny parser: disjunctions of conjunctions of comparisons of sums.
    def name(tok, t):
        return "%s_%d" % (tok, t)

    pos = [0]

    def peek():
        return toks[pos[0]] if pos[0] < len(toks) else None

    def take():
        pos[0] += 1
        return toks[pos[0] - 1]

    def primary():
        tok = take()
        if tok == "next":
            take()  # (
            v = take()
            take()  # )
            return name(v, t + 1)
        if tok == "(":
            e = disj()
            take()
            return e
        if tok in ("x", "y", "b"):
            return name(tok, t)
        if tok == "TRUE":
            return "true"
        if tok == "!":
            return "(not %s)" % primary()
        return "(- %s)" % tok[1:] if tok.startswith("-") else tok

    def product():
        a = primary()
        while peek() == "*":
            take()
            a = "(* %s %s)" % (a, primary())
        return a

    def total():
        a = product()
        while peek() == "+":
            take()
            a = "(+ %s %s)" % (a, product())
        return a

    def comparison():
        a = total()
        op = peek()
        if op in ("<", "<=", "=", ">=", ">"):
            take()
            return "(%s %s %s)" % (op, a, total())
        return a

    def conj():
        a = comparison()
        while peek() == "&":
            take()
            a = "(and %s %s)" % (a, comparison())
        return a

    def disj():
        a = conj()
        while peek() == "|":
            take()
            a = "(or %s %s)" % (a, conj())
        return a

    return disj()


def model(rng):
    cur = ["x", "y"]
    nxt = ["next(x)", "next(y)"]
    init = " & ".join(atom(rng, cur) for _ in range(rng.randint(1, 2)))
    trans = "(next(x) = %s | next(x) = %s) & (%s) & next(b) = (%s)" % (
        term(rng, cur), term(rng, cur), atom(rng, cur + nxt), atom(rng, cur))
    preds = [atom(rng, cur) for _ in range(2)]
    text = ("MODULE main\nVAR x : integer; y : integer; b : boolean;\n"
            "INIT %s;\nTRANS %s;\n" % (init, trans))
    text += "".join("PRED %s;\n" % p for p in preds) + "MIRROR b;\n"
    return text, init, trans, preds


def expected(z3, init, trans, preds):
    n = len(preds) + 1
    vals = list(itertools.product([0, 1], repeat=n))

    def has(v, t):
        lits = ["(= %s %s)" % (smt(p, t), "true" if bit else "false")
                for p, bit in zip(preds, v[:-1])]
        lits.append("b_%d" % t if v[-1] else "(not b_%d)" % t)
        return " ".join(lits)

    queries = []
    for v in vals:
        queries.append(("INIT " + "".join(map(str, v)), "(and %s %s)" % (smt(init, 0), has(v, 0))))
    for v in vals:
        for w in vals:
            queries.append(("TRANS %s %s" % ("".join(map(str, v)), "".join(map(str, w))),
                            "(and %s %s %s)" % (smt(trans, 0), has(v, 0), has(w, 1))))
    text = "".join("(declare-const %s_%d Int)\n" % (v, t) for v in "xy" for t in (0, 1))
    text += "".join("(declare-const b_%d Bool)\n" % t for t in (0, 1))
    for _, q in queries:
        text += "(push)\n(assert %s)\n(check-sat)\n(pop)\n" % q
    out = subprocess.run([z3, "-in", "-T:60"], input=text, capture_output=True, text=True)
    answers = out.stdout.split()
    if len(answers) != len(queries) or any(a not in ("sat", "unsat") for a in answers):
        raise RuntimeError("z3: " + out.stdout + out.stderr)
    return [line for (line, _), a in zip(queries, answers) if a == "sat"]


def same_predicates(z3, preds):
    """Whether the two predicates hold in the same integer states: the
    abstraction then keeps them as one bit (two atoms that both normalise to
    FALSE, say), and the expected lines would have one bit too many."""
    text = "".join("(declare-const %s_0 Int)\n" % v for v in "xy")
    text += "(assert (not (= %s %s)))\n(check-sat)\n" % (smt(preds[0], 0), smt(preds[1], 0))
    out = subprocess.run([z3, "-in", "-T:60"], input=text, capture_output=True, text=True)
    return out.stdout.split() == ["unsat"]


def main():
    cegar = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    z3 = shutil.which("z3")
    if z3 is None:
        print("z3 not installed: skipped")
        return 77
    rng = random.Random(seed)
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "m.smv")
        for k in range(count):
            text, init, trans, preds = model(rng)
            while same_predicates(z3, preds):
                text, init, trans, preds = model(rng)
            with open(path, "w") as f:
                f.write(text)
            want = expected(z3, init, trans, preds)
            for alg in CONFIGS:
                # Ninety runs a test: one process of the driver serves them.
                p = served.run([cegar, "-m"] + alg + [path])
                got = [l for l in p.stdout.splitlines() if l.startswith(("INIT", "TRANS"))]
                # The structural elimination reads integer atoms over the
                # rationals (2 * y = 3 has a solution there): its machines
                # may have more, never fewer, states and steps.
                exact = alg[:2] != ["-e", "structural"]
                ok = got == want if exact else set(want) <= set(got)
                if p.returncode != 0 or not ok:
                    failures += 1
                    print("FAIL model %d by %s (status %d)\n%s%s\nwant %s\ngot  %s"
                          % (k, " ".join(alg), p.returncode, text, p.stderr[-2000:], want, got))
    print("%d models, %d failures" % (count, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
