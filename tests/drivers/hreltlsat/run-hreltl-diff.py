#!/usr/bin/env python3
"""Hybrid specifications of known verdict, then random HRELTL
specifications without continuous variables, checked by every engine of
hreltlsat: the bounded search, the fair-lasso search and
IC3 must agree (IC3 may answer unsatisfiable only where the bounded search
finds no witness at bound 20), and a Boolean specification f is
satisfiable exactly when the core's batch run finds LTLSPEC !f false on a
model of free variables.

usage: run-hreltl-diff.py HRELTLSAT COREBATCH [CASES [SEED]]
"""
import os
import random
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import served  # noqa: E402

BOOLS = ["a", "b", "c"]

# Hybrid and event-clock specifications whose verdict is known by
# construction: (declarations, formula, satisfiable).
KNOWN = [
    ("x : continuous;", "x = 0 & G (der(x) = 1) & F (x >= 5)", True),
    ("x : continuous;", "x = 0 & G (der(x) = 1) & G (x <= 3) & F (x > 4)", False),
    ("x : continuous; y : continuous;",
     "x = 0 & y = 0 & G (der(x) = 1 & der(y) = 2) & F (y >= 2 * x + 1)", True),
    ("x : continuous;", "x = 0 & G (der(x) = -1) & G (x >= 0) & F (x < 0)", False),
    ("p : boolean;", "G F p & G (time_until (p) <= 2)", True),
    # At the time p holds the time until p is 0.
    ("p : boolean;", "G (time_until (p) >= 1) & F p", False),
]


def boolean(rng, depth):
    if depth == 0 or rng.random() < 0.25:
        return rng.choice(BOOLS)
    op = rng.choice(["!", "&", "|", "->", "X", "F", "G", "U", "V"])
    if op in ("!", "X", "F", "G"):
        return f"{op} ({boolean(rng, depth - 1)})"
    return f"({boolean(rng, depth - 1)}) {op} ({boolean(rng, depth - 1)})"


def integer(rng):
    """A counter i in 0..3 under random step and goal constraints."""
    step = rng.choice(["next(i) = i + 1", "next(i) = i", "next(i) = (i = 3 ? 0 : i + 1)",
                       "next(i) >= i"])
    goal = rng.choice(["F (i = 3)", "G F (i = 0)", "F G (i = 2)", "G (i < 2)", "F (i > 3)"])
    start = rng.choice(["i = 0", "i = 3", "TRUE"])
    return f"{start} & G (0 <= i & i <= 3) & G ({step}) & {goal}"


def status(driver, args, spec):
    # Some ninety runs: one process of the driver serves them all.
    out = served.run([driver, "-q"] + args + [spec]).stdout
    m = re.search(r"^status (\d)$", out, re.M)
    return int(m.group(1)) if m else None


def core_says_satisfiable(corebatch, formula, workdir):
    model = os.path.join(workdir, "free.smv")
    with open(model, "w") as f:
        f.write("MODULE main\nVAR\n" + "".join(f"  {v} : boolean;\n" for v in BOOLS))
        f.write(f"LTLSPEC !({formula})\n")
    # One process of corebatch serves every check, as the driver's own runs.
    out = served.run([corebatch, model]).stdout
    if re.search(r"is false", out):
        return True
    if re.search(r"is true", out):
        return False
    raise RuntimeError("no verdict from the core:\n" + out)


def main():
    driver, corebatch = sys.argv[1], sys.argv[2]
    cases = int(sys.argv[3]) if len(sys.argv) > 3 else 12
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 69)
    failures = 0
    satisfiable = 0
    with tempfile.TemporaryDirectory() as workdir:
        spec = os.path.join(workdir, "spec.hreltl")
        for decl, formula, sat in KNOWN:
            with open(spec, "w") as f:
                f.write(f"VAR {decl}\nCONSTRAINT {formula}\n")
            got = [status(driver, ["-a", a, "-k", "12"], spec) for a in ("bmc", "fair_bmc", "ic3")]
            if got != ([3, 3, 3] if sat else [2, 4, 4]):
                failures += 1
                print(f"WRONG: {formula}: bmc, fair_bmc, ic3 answer {got}, satisfiable {sat}")
        for n in range(cases):
            is_boolean = n % 3 != 2
            formula = boolean(rng, 3) if is_boolean else integer(rng)
            decl = "".join(f"{v} : boolean; " for v in BOOLS) if is_boolean else "i : integer;"
            with open(spec, "w") as f:
                f.write(f"VAR {decl}\nCONSTRAINT {formula}\n")
            bmc = status(driver, ["-a", "bmc", "-k", "20"], spec)
            fair = status(driver, ["-a", "fair_bmc", "-k", "20"], spec)
            ic3 = status(driver, ["-a", "ic3"], spec)
            ok = bmc in (2, 3) and fair in (3, 4) and ic3 in (3, 4)
            ok = ok and (bmc == 3) == (fair == 3) and (bmc == 3) == (ic3 == 3)
            expected = None
            if is_boolean:
                expected = core_says_satisfiable(corebatch, formula, workdir)
                ok = ok and (bmc == 3) == expected
            satisfiable += bmc == 3
            if not ok:
                failures += 1
                print(f"DISAGREE: {formula}: bmc {bmc}, fair_bmc {fair}, ic3 {ic3}, core {expected}")
    print(f"{cases} specifications ({satisfiable} satisfiable), {failures} disagreements")
    # A table of one verdict would compare nothing.
    if satisfiable in (0, cases):
        print("every specification got the same verdict")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
