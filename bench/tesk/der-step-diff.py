#!/usr/bin/python3
"""Refinement between "always" of derivative predicates, against z3.

Each case is a system contract "always phi" refined by a subcontract
"always psi", phi and psi random Boolean combinations of comparisons of
der(x), der(y) and their sum or difference with small integer constants.
Nothing else constrains x and y, and every step, discrete or continuous,
has one value of each derivative: the refinement holds exactly when
psi -> phi is valid over the reals (two real unknowns), which z3 decides.
Every engine of hybrid time (default, ic3, bmc) must give that verdict:
OK (BOUND OK for bmc) or NOT OK.

Seed 1 (12 cases): while a discrete step left each derivative predicate
free, every case whose implication is valid was NOT OK in every engine
(24 wrong verdicts of 36). With one value per derivative and step: 0
wrong verdicts in 362 cases (seeds 1, 330000 and 330001).

The terms also carry constant factors, divisors, summands and a negation,
and a constant is written as a product at times (--plain draws the cases
of the seeds above). While a step scaled each factor of a product by its
duration, der(x) <= 2 * 3 became next(x) - x <= 2 delta * 3 delta and
2 * der(x) <= 4 a nonlinear constraint, and a negated derivative stopped
the check.

Not part of the test suite:

    bench/tesk/der-step-diff.py TESK [--count N] [--seed S] [--engines E,...]
"""
import argparse
import os
import random
import re
import sys
import tempfile

import z3

import teskrun

OPS = ["<", "<=", "=", ">", ">=", "!="]
# Each term with its value over the derivatives dx, dy.
VALUES = {
    "der({x})": lambda dx, dy: dx,
    "der({y})": lambda dx, dy: dy,
    "der({x}) + der({y})": lambda dx, dy: dx + dy,
    "der({x}) - der({y})": lambda dx, dy: dx - dy,
    # Constant factors, divisors and summands: a step scales what is free
    # of derivatives once, not each factor of it.
    "2 * der({x})": lambda dx, dy: 2 * dx,
    "der({x}) / 2": lambda dx, dy: dx / 2,
    "3 * der({x}) - der({y})": lambda dx, dy: 3 * dx - dy,
    "(der({x}) + der({y})) / (1 + 1)": lambda dx, dy: (dx + dy) / 2,
    "der({y}) * 2 + 1": lambda dx, dy: 2 * dy + 1,
    "2 * (der({x}) - 3)": lambda dx, dy: 2 * (dx - 3),
    "-der({y}) + der({x}) / 3": lambda dx, dy: -dy + dx / 3,
}
TERMS = list(VALUES)[:4]


def atom(rng):
    # A constant is written 3 * c or c * 2 at times (multiplier m).
    t = (rng.choice(TERMS), rng.choice(OPS), rng.randint(-1, 2))
    return t + (rng.choice([1, 1, 2, 3]) if len(TERMS) > 4 else 1,)


def formula(rng, depth):
    if depth == 0 or rng.random() < 0.3:
        return ("atom", atom(rng))
    kind = rng.choice(["and", "or", "not"])
    if kind == "not":
        return ("not", formula(rng, depth - 1))
    return (kind, formula(rng, depth - 1), formula(rng, depth - 1))


# A weaker (or, under a negation, stronger) comparison of the same term,
# so that the implication often rests on arithmetic, not on propositions.
WEAKER = {"<": [("<=", 0), ("<", 1), ("!=", 0)], "<=": [("<=", 1), ("<", 1)],
          "=": [("<=", 0), (">=", 0), ("<", 1)], ">": [(">=", 0), (">", -1), ("!=", 0)],
          ">=": [(">=", -1), (">", -1)], "!=": [("!=", 0)]}
STRONGER = {"<": [("<", -1), ("<=", -1)], "<=": [("<", 0), ("=", 0)], "=": [("=", 0)],
            ">": [(">", 1), (">=", 1)], ">=": [(">", 0), ("=", 0)], "!=": [("<", 0), (">", 0)]}


def weaken(rng, f, positive=True):
    if f[0] == "atom":
        term, op, c, m = f[1]
        new_op, shift = rng.choice((WEAKER if positive else STRONGER)[op])
        return ("atom", (term, new_op, c + shift, m))
    if f[0] == "not":
        return ("not", weaken(rng, f[1], not positive))
    return (f[0], weaken(rng, f[1], positive), weaken(rng, f[2], positive))


def pair(rng):
    """(phi, psi): the refinement holds in about half the cases."""
    psi = formula(rng, 3)
    r = formula(rng, 2)
    kind = rng.randrange(4)
    if kind == 0:
        return weaken(rng, psi), psi
    if kind == 1:
        return ("or", ("not", r), weaken(rng, r)), psi
    if kind == 2:
        return ("or", weaken(rng, psi), r), psi
    return formula(rng, 3), psi


def text(f, x, y):
    if f[0] == "atom":
        term, op, c, m = f[1]
        constant = {1: f"{c}", 2: f"{c} * 2", 3: f"3 * {c}"}[m]
        return f"{term.format(x=x, y=y)} {op} {constant}"
    if f[0] == "not":
        return f"not ({text(f[1], x, y)})"
    return f"({text(f[1], x, y)}) {f[0]} ({text(f[2], x, y)})"


def meaning(f, dx, dy):
    if f[0] == "atom":
        term, op, c, m = f[1]
        value, c = VALUES[term](dx, dy), c * m
        return {"<": value < c, "<=": value <= c, "=": value == c, ">": value > c,
                ">=": value >= c, "!=": value != c}[op]
    if f[0] == "not":
        return z3.Not(meaning(f[1], dx, dy))
    parts = [meaning(f[1], dx, dy), meaning(f[2], dx, dy)]
    return z3.And(*parts) if f[0] == "and" else z3.Or(*parts)


def valid(phi, psi):
    dx, dy = z3.Reals("dx dy")
    solver = z3.Solver()
    solver.add(meaning(psi, dx, dy), z3.Not(meaning(phi, dx, dy)))
    return solver.check() == z3.unsat


def kyv(phi, psi):
    return f"""COMPONENT system
  INTERFACE
    OUTPUT PORT a: continuous;
    OUTPUT PORT b: continuous;
    CONTRACT c
      assume: TRUE;
      guarantee: always ({text(phi, "a", "b")});
  REFINEMENT
    SUB t : Sub;
    CONNECTION a := t.x;
    CONNECTION b := t.y;
    CONTRACT c REFINEDBY t.k;
COMPONENT Sub
  INTERFACE
    OUTPUT PORT x: continuous;
    OUTPUT PORT y: continuous;
    CONTRACT k
      assume: TRUE;
      guarantee: always ({text(psi, "x", "y")});
"""


VERDICT = re.compile(r'implementation of "c"\.\.\. \[(OK|BOUND OK|NOT OK)\]')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--engines", default="default,ic3,bmc")
    parser.add_argument("--plain", action="store_true",
                        help="derivatives and bare constants only (the cases of seeds before 331000)")
    args = parser.parse_args()
    if not args.plain:
        TERMS[:] = list(VALUES)
    tesk = os.path.abspath(args.tesk)
    rng = random.Random(args.seed)
    wrong = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            phi, psi = pair(rng)
            holds = valid(phi, psi)
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv(phi, psi))
            for engine in args.engines.split(","):
                option = "" if engine == "default" else f" -a {engine}"
                run, _ = teskrun.run_command(
                    tesk, work, f"set counter_examples 0\ntesk_check_refinement -i s.kyv{option}",
                    discrete=False)
                m = VERDICT.search(run.stdout)
                got = m.group(1) if m else f"no verdict (status {run.returncode})"
                want = ("BOUND OK" if engine == "bmc" else "OK") if holds else "NOT OK"
                if got != want:
                    wrong += 1
                    print(f"case {n} {engine}: {got}, z3 says {want}\n"
                          f"  phi: {text(phi, 'a', 'b')}\n  psi: {text(psi, 'x', 'y')}")
            print(f"done {n}: psi -> phi {'valid' if holds else 'not valid'}", flush=True)
    print(f"{args.count} cases (seed {args.seed}), {wrong} wrong verdicts")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
