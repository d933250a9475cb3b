#!/usr/bin/env python3
"""Differential check of quantifier elimination against z3.

  qe-z3.py QE-RUN SMTLIB-RUN COUNT SEED [--int] [--model] [--wide] [QE-RUN OPTION]...

Generates COUNT elimination problems (linear real constraints, or with
--int integer ones with congruences, under a random Boolean structure with
Boolean variables; with --wide conjunctions shaped like a preimage query:
3-6 eliminated variables, equalities defining them by later ones, up to 17
atoms), runs qe-run on them with the given options (-a, -t, -b,
-r), and has z3 prove every result equivalent to the quantified formula
(with --model: true in the printed model and implying the formula). The
fixed cases of the documentation come first: y < x and x < z over x is
y < z; x = 3 and x - y <= 0 over x is y >= 3. Then COUNT quantified
scripts (alternating quantifiers over free constants) go through
smtlib-run; its answer must be z3's, eliminating their quantifiers first
(a z3 timeout skips the script; a disagreement that z3's default search
settles in our favour is counted as a z3 fault, not a failure).
Prints one line per failure and a summary; exits 1 on any failure and 77
without z3.
"""
import random
import re
import shutil
import subprocess
import sys
import tempfile
import os

FIXED = [
    ("Real", ["y", "z"], ["x"], "(and (< y x) (< x z))", "(< y z)"),
    ("Real", ["y"], ["x"], "(and (= x 3) (<= (- x y) 0))", "(>= y 3)"),
]


def z3(script, timeout=20):
    try:
        r = subprocess.run(["z3", "-in", "-T:%d" % timeout], input=script, capture_output=True,
                           text=True, timeout=timeout + 5)
    except subprocess.TimeoutExpired:
        return "timeout"
    return r.stdout.strip()


def z3_text(term):
    """Our printed terms in z3's dialect: divisibility as mod."""
    defs = ""
    for n in sorted(set(re.findall(r"\(_ divisible (\d+)\)", term))):
        defs += "(define-fun qe_div_%s ((t Int)) Bool (= (mod t %s) 0))\n" % (n, n)
    return defs, re.sub(r"\(_ divisible (\d+)\)", r"qe_div_\1", term)


def model_pairs(line):
    """The (name, value) pairs of a line "(model (= c v) ...)"."""
    pairs, depth, start = [], 0, None
    body = line[len("(model"):-1]
    for i, ch in enumerate(body):
        if ch == "(":
            if depth == 0:
                start = i
            depth += 1
        elif ch == ")":
            depth -= 1
            if depth == 0:
                inner = body[start + 3:i].strip()
                name, value = inner.split(" ", 1)
                pairs.append((name, value))
    return pairs


def monomials(rng, names):
    used = rng.sample(names, rng.randint(1, min(3, len(names))))
    return [(rng.choice([-3, -2, -1, 1, 1, 2, 3]), v) for v in used]


def linear_text(monos):
    terms = [v if c == 1 else "(* %d %s)" % (c, v) if c > 0 else "(* (- %d) %s)" % (-c, v)
             for c, v in monos]
    return terms[0] if len(terms) == 1 else "(+ %s)" % " ".join(terms)


def linear(rng, names):
    return linear_text(monomials(rng, names))


def atom(rng, sort, names):
    lhs = linear(rng, names)
    k = rng.randint(-6, 6)
    rhs = str(k) if k >= 0 else "(- %d)" % -k
    if sort == "Int" and rng.random() < 0.15:
        m = rng.choice([2, 3])
        return "(= (mod %s %d) %d)" % (lhs, m, rng.randrange(m))
    op = rng.choice(["<", "<=", "=", ">=", ">", "distinct"])
    return "(%s %s %s)" % (op, lhs, rhs)


def formula(rng, sort, names, bools, depth):
    if depth == 0 or rng.random() < 0.3:
        if bools and rng.random() < 0.15:
            b = rng.choice(bools)
            return b if rng.random() < 0.5 else "(not %s)" % b
        return atom(rng, sort, names)
    op = rng.choice(["and", "and", "or", "not", "=>"])
    if op == "not":
        return "(not %s)" % formula(rng, sort, names, bools, depth - 1)
    n = 2 if op == "=>" else rng.randint(2, 3)
    return "(%s %s)" % (op, " ".join(formula(rng, sort, names, bools, depth - 1) for _ in range(n)))


def problem(rng, sort):
    free = ["y%d" % i for i in range(rng.randint(1, 3))]
    elim = ["x%d" % i for i in range(rng.randint(1, 3))]
    bools = ["b0"] if rng.random() < 0.5 else []
    body = formula(rng, sort, free + elim, bools, 3)
    if rng.random() < 0.5:
        body = "(and %s)" % " ".join(atom(rng, sort, free + elim) for _ in range(rng.randint(2, 5)))
    return sort, free + bools, elim, body, None


def wide_problem(rng, sort):
    """A satisfiable conjunction shaped like a preimage query: eliminated
    variables defined by later ones and the free ones (a substitution
    brings in variables still to eliminate), atoms over a few variables
    each, and atoms over the free variables alone, which no step may
    change; every atom holds at one random point."""
    free = ["y%d" % i for i in range(rng.randint(2, 4))]
    elim = ["x%d" % i for i in range(rng.randint(3, 6))]
    point = {v: rng.randint(-5, 5) for v in free}
    parts = []

    def num(k):
        return str(k) if k >= 0 else "(- %d)" % -k

    for i in reversed(range(len(elim))):
        x = elim[i]
        if rng.random() < 0.6:
            monos = monomials(rng, elim[i + 1:] + free)
            point[x] = sum(c * point[v] for c, v in monos)
            parts.append("(= %s %s)" % (x, linear_text(monos)))
        else:
            point[x] = rng.randint(-5, 5)
    for names in [free + elim] * rng.randint(4, 12) + [free] * rng.randint(1, 3):
        monos = monomials(rng, names)
        lhs, v = linear_text(monos), sum(c * point[u] for c, u in monos)
        if sort == "Int" and rng.random() < 0.15:
            m = rng.choice([2, 3])
            parts.append("(= (mod %s %d) %d)" % (lhs, m, v % m))
            continue
        op = rng.choice(["<", "<=", "=", ">=", ">", "distinct"])
        k = {"<": v + rng.randint(1, 3), "<=": v + rng.randint(0, 2), "=": v,
             ">=": v - rng.randint(0, 2), ">": v - rng.randint(1, 3),
             "distinct": v + rng.choice([-2, -1, 1, 2])}[op]
        parts.append("(%s %s %s)" % (op, lhs, num(k)))
    rng.shuffle(parts)
    return sort, free, elim, "(and %s)" % " ".join(parts), None


def decls(sort, free):
    return "".join("(declare-fun %s () %s)\n" % (v, "Bool" if v.startswith("b") else sort)
                   for v in free)


def check_elimination(qe_run, options, case, model_mode, work, name):
    sort, free, elim, body, expected = case
    quantified = "(exists (%s) %s)" % (" ".join("(%s %s)" % (x, sort) for x in elim), body)
    path = os.path.join(work, name + ".smt2")
    with open(path, "w") as f:
        f.write(decls(sort, free) + "(assert %s)\n" % quantified)
    try:
        r = subprocess.run([qe_run] + options + (["--model"] if model_mode else []) + [path],
                           capture_output=True, text=True, timeout=120)
    except subprocess.TimeoutExpired:
        return "%s: qe-run timed out on %s" % (name, quantified)
    if r.returncode != 0:
        return "%s: qe-run failed: %s" % (name, r.stderr.strip())
    lines = r.stdout.splitlines()
    results = [l[len("(result "):-1] for l in lines if l.startswith("(result ")]
    if len(results) != 1:
        return "%s: no result" % name
    defs, result = z3_text(results[0])
    head = "(set-option :timeout 20000)\n" + decls(sort, free) + defs
    if model_mode:
        models = [l for l in lines if l.startswith("(model")]
        if not models:
            return None if result == "false" else "%s: result without model" % name
        eqs = [e for e in model_pairs(models[0]) if e[0] in free]
        model = "".join("(assert (= %s %s))\n" % e for e in eqs)
        if z3(head + model + "(assert (not %s))\n(check-sat)\n" % result) not in ("unsat",):
            return "%s: result false in its model: %s" % (name, results[0])
        query = "(assert (not (=> %s %s)))\n(check-sat)\n" % (result, quantified)
    else:
        query = "(assert (not (= %s %s)))\n(check-sat)\n" % (result, quantified)
    answer = z3(head + query)
    if answer == "timeout" or answer == "unknown":
        return None
    if answer != "unsat":
        return "%s: not equivalent (%s): %s" % (name, answer, results[0])
    if expected is not None and not model_mode:
        if z3(head + "(assert (not (= %s %s)))\n(check-sat)\n" % (result, expected)) != "unsat":
            return "%s: %s is not %s" % (name, results[0], expected)
    return None


def script(rng, sort):
    free = ["y%d" % i for i in range(rng.randint(1, 2))]
    out = "(set-logic %s)\n" % ("LIA" if sort == "Int" else "LRA") + decls(sort, free)
    for _ in range(rng.randint(1, 3)):
        names = list(free)
        quants = []
        # Integer scripts stay small: their residues multiply the pieces.
        for i in range(rng.randint(1, 2 if sort == "Int" else 3)):
            v = "q%d" % i
            names.append(v)
            quants.append((rng.choice(["exists", "forall"]), v))
        body = formula(rng, sort, names, [], 1 if sort == "Int" else 2)
        for q, v in reversed(quants):
            body = "(%s ((%s %s)) %s)" % (q, v, sort, body)
        out += "(assert %s)\n(check-sat)\n" % body
    return out


def main():
    args = sys.argv[1:]
    qe_run, smtlib_run, count, seed = args[0], args[1], int(args[2]), int(args[3])
    rest = args[4:]
    sort = "Int" if "--int" in rest else "Real"
    model_mode = "--model" in rest
    make = wide_problem if "--wide" in rest else problem
    options = [a for a in rest if a not in ("--int", "--model", "--wide")]
    if shutil.which("z3") is None:
        print("z3 not found: skipped")
        return 77
    rng = random.Random(seed)
    failures = []
    with tempfile.TemporaryDirectory() as work:
        cases = [c for c in FIXED if c[0] == sort] + [make(rng, sort) for _ in range(count)]
        for i, case in enumerate(cases):
            msg = check_elimination(qe_run, options, case, model_mode, work, "e%d" % i)
            if msg:
                failures.append(msg)
        skipped = 0
        z3_faults = 0
        for i in range(count if not model_mode else 0):
            text = script(rng, sort)
            path = os.path.join(work, "s%d.smt2" % i)
            with open(path, "w") as f:
                f.write(text)
            try:
                ours = subprocess.run([smtlib_run, path], capture_output=True, text=True,
                                      timeout=120)
            except subprocess.TimeoutExpired:
                failures.append("s%d: smtlib-run timed out\n%s" % (i, text))
                continue
            # z3's own quantifier elimination decides these linear scripts;
            # its default search can run to its limit on one (seed 1's s5:
            # 20 s, then skipped) after an unsat answer.
            theirs = z3(text.replace("(check-sat)", "(check-sat-using (then qe smt))"))
            if "timeout" in theirs or "unknown" in theirs:
                skipped += 1
                continue
            if ours.returncode != 0 or ours.stdout.split() != theirs.split():
                # z3's elimination tactic itself can be wrong: s112 of seed
                # 72001 (--int) is sat (y0 = 8), which its default search
                # confirms, yet "(then qe smt)" answers unsat.
                if ours.returncode == 0 and z3(text).split() == ours.stdout.split():
                    print("s%d: ours %r, z3 %r: z3 fault (its default search agrees)" %
                          (i, ours.stdout, theirs))
                    z3_faults += 1
                    continue
                failures.append("s%d: ours %r, z3 %r\n%s" % (i, ours.stdout + ours.stderr, theirs,
                                                             text))
    for f in failures:
        print(f)
    print("%d eliminations, %d scripts (%d skipped), %d failures%s" %
          (len(cases), 0 if model_mode else count, skipped if not model_mode else 0, len(failures),
           ", %d z3 faults" % z3_faults if z3_faults else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
