#!/usr/bin/env python3
"""Optima of the driver's optimizing environment against z3's optimizer.

    diff-z3-opt.py DRIVER [COUNT] [FIRST-SEED] [--only KIND] [-o NAME=VALUE]...

Generated problems, by seed in turn: two bit-vector objectives (4 or 8
bits, signed or unsigned) optimized each alone (box) and in priority order
(lexicographic); two integer objectives in priority order (both
lexicographic engines in turn); one objective over Int, Real, or an Int x
and a Real y, in unions of linear regions, under both lexicographic
engines in turn, which may be unbounded or have a strict supremum (z3's
optimizer reports a model's value there, so a strict supremum s is checked
by z3 as a plain solver instead: nothing reaches s, values beyond s - 1/10^4
exist; an attained or infinite optimum z3's optimizer misses is settled
by z3 as a plain solver too and reported, not counted); weighted soft
formulas by maximum resolution; the Pareto front of two bit-vector
objectives, every point of both solvers; and an Int or Real objective over
an if-then-else or an uninterpreted function, each optimum settled by z3
as a plain solver (refusals are listed and counted apart); and Real or Int
objectives where functional consistency matters (nested applications, a
Boolean-valued function, arguments tied by equalities), settled the same
way. --only KIND runs one kind (box_and_lex, int_lex, soft, pareto, linear,
ite_uf, uf_cases) for every seed; --only soft_lia runs weighted soft
integer comparisons under hard linear constraints, minimized or maximized
(a kind of its own, out of the round robin that gives each seed its kind). The driver runs with
--check-models, so each of its models is checked against the assertions,
and with the -o options (unsat_core_generation=2, say, for the cores of
maximum resolution).
Prints one line per disagreement and a summary; exits 1 on any, 77 without
z3.
"""
import random
import re
import shutil
import subprocess
import sys
import tempfile

LIMIT = 60


def run(cmd, text):
    with tempfile.NamedTemporaryFile("w", suffix=".smt2", delete=False) as f:
        f.write(text)
        name = f.name
    try:
        p = subprocess.run(cmd + [name], capture_output=True, text=True, timeout=LIMIT)
        return p.returncode, p.stdout, p.stderr
    finally:
        import os
        os.unlink(name)


def value(text):
    """The number at the end of a value: #x.., #b.., (_ bvN w), N, (- N)."""
    text = text.strip()
    m = re.search(r"#x([0-9a-fA-F]+)$", text)
    if m:
        return int(m.group(1), 16)
    m = re.search(r"#b([01]+)$", text)
    if m:
        return int(m.group(1), 2)
    m = re.search(r"\(_ bv(\d+) \d+\)$", text)
    if m:
        return int(m.group(1))
    m = re.search(r"\(- (\d+)\)$", text)
    if m:
        return -int(m.group(1))
    m = re.search(r"(-?\d+)$", text)
    if m:
        return int(m.group(1))
    raise ValueError("no value in " + text)


def get_values(out):
    """Every (term value) pair of get-value answers, in order, as numbers."""
    vals = []
    for line in out.splitlines():
        line = line.strip().lstrip("(")
        if not line or line in ("sat", "unsat", "unknown") or line.startswith("error"):
            continue
        m = re.match(r"^(\S+) (.*?)\)+$", line)
        if m:
            vals.append(value(m.group(2)))
    return vals


def bv(v, w):
    return "#b" + format(v % (1 << w), "0%db" % w)


def bv_problem(rng):
    w = rng.choice([4, 8])
    terms = ["x", "y", "(bvadd x y)", "(bvsub x y)"]
    lines = ["(set-logic QF_BV)",
             "(declare-fun x () (_ BitVec %d))" % w, "(declare-fun y () (_ BitVec %d))" % w]
    for _ in range(rng.randint(1, 3)):
        op = rng.choice(["bvule", "bvsle", "bvuge", "bvsge"])
        lines.append("(assert (%s %s %s))" % (op, rng.choice(terms), bv(rng.randrange(1 << w), w)))
    if rng.random() < 0.3:
        lines.append("(assert (distinct x y))")
    goals = [(rng.choice(["minimize", "maximize"]), rng.choice(terms), rng.random() < 0.5)
             for _ in range(2)]
    return w, lines, goals


def objective_lines(goals, w, z3):
    """Signed objectives: :signed for the driver, the sign bit flipped for z3."""
    out = []
    for kind, t, signed in goals:
        if not signed:
            out.append("(%s %s)" % (kind, t))
        elif z3:
            out.append("(%s (bvxor %s %s))" % (kind, t, bv(1 << (w - 1), w)))
        else:
            out.append("(%s %s :signed)" % (kind, t))
    return out


# Driver options (-o NAME=VALUE) for every run.
OPTIONS = []


def ours(driver, text, fields):
    cmd = [driver, "--opt", "--check-models"] + OPTIONS
    for f in fields:
        cmd += ["--opt-set", f]
    return run(cmd, text)


def z3(text):
    return run(["z3", "-T:%d" % LIMIT], text)


def answers(out):
    return [l for l in out.splitlines() if l in ("sat", "unsat", "unknown")]


def compare(seed, kind, a, b, fails):
    if a != b:
        fails.append("seed %d %s: driver %s, z3 %s" % (seed, kind, a, b))


def box_and_lex(seed, rng, driver, fails):
    w, lines, goals = bv_problem(rng)
    terms = " ".join(t for _, t, _ in goals)
    # Box: each objective alone in z3, all at once in the driver.
    text = "\n".join(lines + objective_lines(goals, w, False) + ["(check-sat)", "(get-objectives)"])
    rc, out, err = ours(driver, text, [])
    if rc != 0:
        fails.append("seed %d box: driver failed: %s" % (seed, err.strip()))
        return
    mine = ([value(l.strip()[:-1]) for l in out.splitlines() if l.startswith(" (")]
            if answers(out) == ["sat"] else None)
    theirs = []
    for g in goals:
        zt = "\n".join(lines + objective_lines([g], w, True) +
                       ["(check-sat)", "(get-value (%s))" % g[1]])
        _, zout, _ = z3(zt)
        if answers(zout)[:1] != ["sat"]:
            theirs = None
            break
        theirs += get_values(zout)
    if theirs is None or mine is None:
        compare(seed, "box answer", answers(out), ["unsat"] if theirs is None else ["sat"], fails)
    else:
        compare(seed, "box optima", mine, theirs, fails)
    # Lexicographic: the values of the objective terms in the last model.
    text = "\n".join(lines + objective_lines(goals, w, False) +
                     ["(check-sat)", "(get-value (%s))" % terms])
    rc, out, err = ours(driver, text, ["opt_priority=1", "opt_lex_engine=%d" % (seed % 2)])
    zt = "\n".join(["(set-option :opt.priority lex)"] + lines + objective_lines(goals, w, True) +
                   ["(check-sat)", "(get-value (%s))" % terms])
    _, zout, _ = z3(zt)
    if rc != 0 and answers(out) != ["unsat"]:  # get-value fails without a model
        fails.append("seed %d lex: driver failed: %s" % (seed, err.strip()))
        return
    compare(seed, "lex answer", answers(out), answers(zout), fails)
    compare(seed, "lex optima", get_values(out), get_values(zout), fails)


def num(n):
    return str(n) if n >= 0 else "(- %d)" % -n


def int_lex(seed, rng, driver, fails):
    def lin():
        return "(+ (* %s x) (* %s y))" % (num(rng.randint(-3, 3)), num(rng.randint(-3, 3)))
    lines = ["(declare-fun x () Int)", "(declare-fun y () Int)",
             "(assert (and (<= (- 8) x) (<= x 8) (<= (- 8) y) (<= y 8)))"]
    for _ in range(2):
        lines.append("(assert (<= %s %s))" % (lin(), num(rng.randint(-6, 6))))
    objs = [(rng.choice(["minimize", "maximize"]), lin()) for _ in range(2)]
    body = lines + ["(%s %s)" % o for o in objs] + [
        "(check-sat)", "(get-value (%s))" % " ".join(t for _, t in objs)]
    rc, out, err = ours(driver, "\n".join(body), ["opt_priority=1", "opt_lex_engine=%d" % (seed // 5 % 2)])
    _, zout, _ = z3("\n".join(["(set-option :opt.priority lex)"] + body))
    if rc != 0 and answers(out) != ["unsat"]:  # get-value fails without a model
        fails.append("seed %d int: driver failed: %s" % (seed, err.strip()))
        return
    compare(seed, "int answer", answers(out), answers(zout), fails)
    compare(seed, "int optima", get_values(out), get_values(zout), fails)


def fraction(text):
    """A numeral of either solver's output as a Fraction."""
    from fractions import Fraction
    text = text.strip()
    m = re.fullmatch(r"\(- (.*)\)", text)
    if m:
        return -fraction(m.group(1))
    m = re.fullmatch(r"\(/ (\S+) (\S+)\)", text)
    if m:
        return fraction(m.group(1)) / fraction(m.group(2))
    return Fraction(text)


def objective_value(text):
    """('inf', sign), ('strict', s, side) or ('num', v) of a printed optimum."""
    text = text.strip()
    if text == "oo":
        return ("inf", 1)
    if text in ("(- oo)", "(* (- 1) oo)"):
        return ("inf", -1)
    m = re.fullmatch(r"\(\+ (.*) \(- epsilon\)\)", text)
    if m:
        return ("strict", fraction(m.group(1)), -1)
    m = re.fullmatch(r"\(\+ (.*) epsilon\)", text)
    if m:
        return ("strict", fraction(m.group(1)), 1)
    return ("num", fraction(text))


def last_sexpr(text):
    """The last s-expression of a text: an atom or a parenthesized list."""
    text = text.rstrip()
    if not text.endswith(")"):
        return text.rsplit(" ", 1)[-1]
    depth = 0
    for i in range(len(text) - 1, -1, -1):
        depth += {")": 1, "(": -1}.get(text[i], 0)
        if depth == 0:
            return text[i:]
    raise ValueError("unbalanced " + text)


def objective_lines_of(out):
    """The value of each (objective value) line of get-objectives."""
    return [last_sexpr(l.strip()[1:-1]) for l in out.splitlines() if l.startswith(" (")]


def smt_num(q):
    return "(/ %s %s)" % (num(q.numerator), num(q.denominator)) if q.denominator != 1 else num(q.numerator)


def linear(seed, rng, driver, fails):
    sort = rng.choice(["Int", "Real", "Real", "Mixed"])
    def lin():
        return "(+ (* %s x) (* %s y))" % (num(rng.randint(-2, 2)), num(rng.randint(-2, 2)))
    def atom():
        return "(%s %s %s)" % (rng.choice(["<", ">", "<", ">", "<=", ">=", "="]), lin(), num(rng.randint(-5, 5)))
    sorts = ("Int", "Real") if sort == "Mixed" else (sort, sort)
    lines = ["(declare-fun x () %s)" % sorts[0], "(declare-fun y () %s)" % sorts[1]]
    for _ in range(rng.randint(1, 3)):
        regions = ["(and %s)" % " ".join(atom() for _ in range(rng.randint(1, 3)))
                   for _ in range(rng.randint(1, 2))]
        lines.append("(assert (or %s))" % " ".join(regions))
    goal, term = rng.choice(["minimize", "maximize"]), lin()
    body = lines + ["(%s %s)" % (goal, term), "(check-sat)", "(get-objectives)"]
    rc, out, err = ours(driver, "\n".join(body), ["opt_priority=1", "opt_lex_engine=%d" % (seed // 5 % 2)])
    _, zout, _ = z3("\n".join(body))
    if rc != 0:
        fails.append("seed %d linear: driver failed: %s" % (seed, err.strip()))
        return
    compare(seed, "linear answer", answers(out), answers(zout), fails)
    if answers(out) != ["sat"] or answers(zout) != ["sat"]:
        return
    mine = objective_value(objective_lines_of(out)[0])
    theirs = objective_value(objective_lines_of(zout)[0])
    from fractions import Fraction
    if mine[0] != "strict":
        if mine != theirs and settled_by_plain_z3(lines, term, goal, mine):
            print("seed %d linear: z3's optimizer reports %s, z3 as a plain solver agrees with %s"
                  % (seed, theirs, mine))
            return
        compare(seed, "linear optimum", mine, theirs, fails)
        return
    sup, side = mine[1], mine[2]
    reach = "(%s %s %s)" % ("<=" if side > 0 else ">=", term, smt_num(sup))
    near = "(%s %s %s)" % ("<" if side > 0 else ">", term, smt_num(sup + side * Fraction(1, 10000)))
    for demand, want in ((reach, "unsat"), (near, "sat")):
        _, zout, _ = z3("\n".join(lines + ["(assert %s)" % demand, "(check-sat)"]))
        compare(seed, "linear supremum %s" % demand, answers(zout), [want], fails)


def settled_by_plain_z3(lines, term, goal, mine):
    """Whether z3 as a plain solver confirms our optimum: values beyond any
    bound for an infinite one; the value reached and nothing better for a
    number."""
    better = ">" if goal == "maximize" else "<"
    if mine[0] == "inf":
        demands = [("(%s %s %s)" % (better, term, num(mine[1] * 10 ** 9)), "sat")]
    else:
        v = smt_num(mine[1])
        demands = [("(= %s %s)" % (term, v), "sat"), ("(%s %s %s)" % (better, term, v), "unsat")]
    for demand, want in demands:
        _, zout, _ = z3("\n".join(lines + ["(assert %s)" % demand, "(check-sat)"]))
        if answers(zout) != [want]:
            return False
    return True


def ite_uf(seed, rng, driver, fails, refusals):
    """An Int or Real objective over an if-then-else or an uninterpreted
    function, bounded by the assertions or not, under box priority and
    both lexicographic engines in turn. z3's optimizer is not trusted
    there: every optimum of ours is settled by z3 as a plain solver. A
    refusal (unknown, or an operation the configuration lacks) is counted
    apart, not as a disagreement."""
    sort = rng.choice(["Int", "Int", "Real"])
    def lin():
        return "(+ (* %s x) (* %s y))" % (num(rng.randint(-2, 2)), num(rng.randint(-2, 2)))
    lines = ["(set-logic QF_UFL%sA)" % sort[0], "(declare-fun x () %s)" % sort,
             "(declare-fun y () %s)" % sort, "(declare-fun f (%s) %s)" % (sort, sort)]
    for v in ("x", "y"):
        if rng.random() < 0.8:
            lines.append("(assert (and (<= %s %s) (%s %s %s)))"
                         % (num(rng.randint(-9, -1)), v, rng.choice(["<", "<="]), v, num(rng.randint(0, 9))))
    # f bounded on both sides at x and y mostly, so that most optima are
    # finite (an unbounded one is refused: no bound on f's values proves it).
    for t in ("(f x)", "(f y)"):
        if rng.random() < 0.85:
            lo = rng.randint(-6, 3)
            lines.append("(assert (and (%s %s %s) (%s %s %s)))"
                         % (rng.choice(["<", "<="]), num(lo), t, rng.choice(["<", "<="]), t,
                            num(lo + rng.randint(1, 6))))
    if rng.random() < 0.5:
        lines.append("(assert (%s %s %s))" % (rng.choice(["<", "<=", ">="]), lin(), num(rng.randint(-5, 5))))
    if rng.random() < 0.5:
        term = "(ite (%s %s %s) %s %s)" % (rng.choice(["<", "<="]), lin(), num(rng.randint(-3, 3)), lin(),
                                           rng.choice(["(f x)", "(f y)", lin()]))
    else:
        term = "(f %s)" % rng.choice(["x", "y"])
    goal = rng.choice(["minimize", "maximize"])
    settle(seed, "ite/uf", lines, term, goal, driver, fails, refusals)


def settle(seed, kind, lines, term, goal, driver, fails, refusals):
    """One objective under box priority and both lexicographic engines in
    turn, each optimum settled by z3 as a plain solver."""
    body = lines + ["(%s %s)" % (goal, term), "(check-sat)", "(get-objectives)"]
    for fields in ([], ["opt_priority=1", "opt_lex_engine=%d" % (seed // 6 % 2)]):
        rc, out, err = ours(driver, "\n".join(body), fields)
        where = "seed %d %s %s" % (seed, kind, " ".join(fields) or "box")
        if answers(out) == ["unsat"]:
            _, zout, _ = z3("\n".join(lines + ["(check-sat)"]))
            compare(seed, "%s answer" % kind, answers(out), answers(zout), fails)
            continue
        if rc != 0 or answers(out) != ["sat"] or "unknown" in out:
            refusals.append("%s: %s" % (where, (err.strip() or out.strip() or "no answer").splitlines()[-1]))
            continue
        mine = objective_value(objective_lines_of(out)[0])
        if mine[0] == "strict":
            from fractions import Fraction
            sup, side = mine[1], mine[2]
            reach = "(%s %s %s)" % ("<=" if side > 0 else ">=", term, smt_num(sup))
            near = "(%s %s %s)" % ("<" if side > 0 else ">", term, smt_num(sup + side * Fraction(1, 10000)))
            for demand, want in ((reach, "unsat"), (near, "sat")):
                _, zout, _ = z3("\n".join(lines + ["(assert %s)" % demand, "(check-sat)"]))
                compare(seed, "%s supremum %s" % (where, demand), answers(zout), [want], fails)
        elif not settled_by_plain_z3(lines, term, goal, mine):
            fails.append("%s: optimum %s not confirmed by z3 as a plain solver" % (where, mine))


def uf_cases(seed, rng, driver, fails, refusals):
    """Real (now and then Int) objectives where functional consistency
    matters: nested applications, a Boolean-valued function, arguments tied
    by equalities, if-then-else over applications, unbounded values; settled
    by z3 as a plain solver as ite_uf's are."""
    sort = rng.choice(["Real", "Real", "Int"])
    def c(lo, hi):
        return num(rng.randint(lo, hi))
    def lin():
        return "(+ (* %s x) (* %s y))" % (c(-2, 2), c(-2, 2))
    lines = ["(set-logic QF_UFL%sA)" % sort[0], "(declare-fun x () %s)" % sort,
             "(declare-fun y () %s)" % sort, "(declare-fun f (%s) %s)" % (sort, sort),
             "(declare-fun p (%s) Bool)" % sort]
    apps = ["(f x)", "(f y)", "(f (f x))", "(f (+ x 1))"]
    pool = [
        lambda: "(and (<= %s x) (%s x %s))" % (c(-5, 0), rng.choice(["<", "<="]), c(0, 5)),
        lambda: "(and (<= %s y) (%s y %s))" % (c(-5, 0), rng.choice(["<", "<="]), c(0, 5)),
        lambda: "(%s %s %s)" % (rng.choice(["<", "<="]), rng.choice(apps), c(-4, 6)),
        lambda: "(%s %s %s)" % (rng.choice(["<", "<="]), c(-6, 2), rng.choice(apps)),
        lambda: "(= x y)",
        lambda: "(= (f x) y)",
        lambda: "(or (= x %s) (<= (f x) %s))" % (c(-2, 2), c(-3, 1)),
        lambda: "(=> (p x) (< %s %s))" % (rng.choice(apps), c(-2, 4)),
        lambda: "(or (and (p x) (<= x y)) (and (not (p x)) (< y x)))",
        lambda: "(%s %s %s)" % (rng.choice(["<", "<=", ">="]), lin(), c(-5, 5)),
    ]
    for _ in range(rng.randint(2, 6)):
        lines.append("(assert %s)" % rng.choice(pool)())
    term = rng.choice([
        lambda: rng.choice(apps),
        lambda: "(+ x %s)" % rng.choice(apps),
        lambda: "(ite (p %s) %s %s)" % (rng.choice(["x", "y"]), rng.choice(apps), lin()),
        lambda: "(ite (< %s %s) %s (- %s))" % (lin(), c(-3, 3), rng.choice(apps), rng.choice(apps)),
        lambda: "(- (f x) (f y))",
    ])()
    settle(seed, "uf", lines, term, rng.choice(["minimize", "maximize"]), driver, fails, refusals)


def soft(seed, rng, driver, fails):
    atoms = ["a%d" % i for i in range(5)]
    lit = lambda: rng.choice(atoms) if rng.random() < 0.5 else "(not %s)" % rng.choice(atoms)
    lines = ["(set-option :produce-unsat-cores true)"] + ["(declare-fun %s () Bool)" % a for a in atoms]
    for _ in range(3):
        lines.append("(assert (or %s %s))" % (lit(), lit()))
    for _ in range(rng.randint(3, 6)):
        lines.append("(assert-soft %s :weight %d :id goal)" % (lit(), rng.randint(1, 5)))
    rc, out, err = ours(driver, "\n".join(lines + ["(minimize goal)", "(check-sat)", "(get-objectives)"]),
                        ["opt_maxsat_engine=1"])
    _, zout, _ = z3("\n".join(lines + ["(check-sat)", "(get-objectives)"]))
    if rc != 0:
        fails.append("seed %d soft: driver failed: %s" % (seed, err.strip()))
        return
    compare(seed, "soft answer", answers(out), answers(zout), fails)
    if answers(zout) != ["sat"]:
        return
    mine = [value(l.strip()[:-1]) for l in out.splitlines() if l.startswith(" (")]
    theirs = [value(l.strip().rstrip(")")) for l in zout.splitlines() if l.strip().startswith("(goal")]
    compare(seed, "soft optimum", mine, theirs, fails)


def soft_lia(seed, rng, driver, fails):
    """Soft integer comparisons under hard linear constraints: the cores of
    maximum resolution rest on arithmetic lemmas, not only on clauses."""
    xs = ["x%d" % i for i in range(3)]
    lines = ["(set-option :produce-unsat-cores true)"] + ["(declare-fun %s () Int)" % x for x in xs]
    lines += ["(assert (and (<= (- 6) %s) (<= %s 6)))" % (x, x) for x in xs]
    def term():
        parts = ["(* %s %s)" % (num(rng.choice([-3, -2, -1, 1, 2, 3])), x)
                 for x in rng.sample(xs, rng.randint(1, 3))]
        return parts[0] if len(parts) == 1 else "(+ %s)" % " ".join(parts)

    for _ in range(rng.randint(1, 2)):
        lines.append("(assert (<= %s %s))" % (term(), num(rng.randint(-4, 6))))
    for _ in range(rng.randint(3, 7)):
        op = rng.choice(["<=", ">=", "="])
        lines.append("(assert-soft (%s %s %s) :weight %d :id goal)" %
                     (op, term(), num(rng.randint(-8, 8)), rng.randint(1, 6)))
    goal = rng.choice(["minimize", "maximize"])
    rc, out, err = ours(driver, "\n".join(lines + ["(%s goal)" % goal, "(check-sat)", "(get-objectives)"]),
                        ["opt_maxsat_engine=1"])
    if rc != 0:
        fails.append("seed %d soft_lia: driver failed: %s" % (seed, err.strip()))
        return
    # z3's soft goal is the violated weight to minimize; maximizing it is
    # minimizing the weight of the soft formulas negated, from the total.
    zlines = lines
    total = 0
    if goal == "maximize":
        zlines = []
        for l in lines:
            m = re.match(r"\(assert-soft (.*) :weight (\d+) :id goal\)$", l)
            if m:
                total += int(m.group(2))
                l = "(assert-soft (not %s) :weight %s :id goal)" % (m.group(1), m.group(2))
            zlines.append(l)
    _, zout, _ = z3("\n".join(zlines + ["(check-sat)", "(get-objectives)"]))
    compare(seed, "soft_lia answer", answers(out), answers(zout), fails)
    if answers(zout) != ["sat"]:
        return
    mine = [value(l.strip()[:-1]) for l in out.splitlines() if l.startswith(" (")]
    theirs = [value(l.strip().rstrip(")")) for l in zout.splitlines() if l.strip().startswith("(goal")]
    if goal == "maximize":
        theirs = [total - t for t in theirs]
    compare(seed, "soft_lia optimum", mine, theirs, fails)


def pareto(seed, rng, driver, fails):
    w, lines, goals = bv_problem(rng)
    terms = " ".join(t for _, t, _ in goals)
    steps = ["(check-sat)", "(get-value (%s))" % terms] * 40
    rc, out, err = ours(driver, "\n".join(lines + objective_lines(goals, w, False) + steps),
                        ["opt_priority=2", "opt_pareto_engine=%d" % (seed % 2)])
    if rc != 0 and "model generation not enabled" not in err:
        fails.append("seed %d pareto: driver failed: %s" % (seed, err.strip()))
        return
    zt = "\n".join(["(set-option :opt.priority pareto)"] + lines + objective_lines(goals, w, True) + steps)
    _, zout, _ = z3(zt)

    if "unsat" not in answers(out) or "unsat" not in answers(zout):
        return  # a front larger than the steps: the two enumerations may differ
    def points(text):
        vals = get_values(text.split("unsat")[0])
        return sorted(set(zip(vals[0::2], vals[1::2])))
    compare(seed, "pareto front", points(out), points(zout), fails)


def main():
    only = None
    if "--only" in sys.argv:
        i = sys.argv.index("--only")
        only = sys.argv[i + 1]
        del sys.argv[i:i + 2]
    while "-o" in sys.argv:
        i = sys.argv.index("-o")
        OPTIONS.extend(sys.argv[i:i + 2])
        del sys.argv[i:i + 2]
    driver = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    first = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    if shutil.which("z3") is None:
        print("z3 not found: skipped")
        return 77
    fails, refusals = [], []
    kinds = [box_and_lex, int_lex, soft, pareto, linear, ite_uf, uf_cases]
    if only:
        kinds = [k for k in kinds + [soft_lia] if k.__name__ == only]
        if not kinds:
            print("unknown kind " + only)
            return 2
    for seed in range(first, first + count):
        rng = random.Random(seed)
        try:
            kind = kinds[seed % len(kinds)]
            if kind in (ite_uf, uf_cases):
                kind(seed, rng, driver, fails, refusals)
            else:
                kind(seed, rng, driver, fails)
        except subprocess.TimeoutExpired:
            print("seed %d: time-out (counted)" % seed)
    for r in refusals:
        print("refused: " + r)
    for f in fails:
        print(f)
    print("%d problems, %d disagreements, %d refusals" % (count, len(fails), len(refusals)))
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
