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
of the seeds above).

With --choices a comparison is also written as a choice over a Boolean
combination, and Boolean ports p and q join: (C ? 1 : 0) = 1 means C,
(C ? p : q) = p means C or p = q, (C ? t : 0) REL k compares the chosen
value, and (C ? A : B) chooses between truth values. While the derivative test did not look under and, or and
not, a derivative in such a condition reached the encoding (an unhandled
node), and while a step scaled every quantity free of derivatives, p and q
were multiplied by the duration (a type error): seed 333000 (200 cases)
had 213 wrong verdicts of 600. With both mended: 0 wrong verdicts in 900
cases (seeds 333000 to 333002 with 200 cases each, 333003 to 333005 with
100; 2,700 verdicts), and 0 in 300 cases without --choices (seeds 333000
to 333002). While a step scaled each factor of a product by its
duration, der(x) <= 2 * 3 became next(x) - x <= 2 delta * 3 delta and
2 * der(x) <= 4 a nonlinear constraint, and a negated derivative stopped
the check.

With --next (implies --choices), next(x) REL x and next(p) join the
formulas, bare and in conditions: such a comparison holds only in a
discrete step, and z3 decides the refinement over both kinds of step (a
violating discrete step must lead, through discrete steps that meet psi,
to a state where time can pass). While a comparison of a next state in a
condition made the whole predicate holding the choice one of a discrete
step, and a Boolean next in a branch of a choice between formulas became
an X under the choice (an internal error of the LTL encoding), seed
339020 (100 cases) had 15 wrong verdicts of 300 (9 without a verdict).
With both mended: in 3,000 cases (seeds 339020 to 339049, 100 each) 2
verdicts differ, both BOUND OK where z3 says OK (seed 339049, case 58:
default and ic3 prove neither the choice nor its form with connectives
over next(u) and derivatives; no answer is wrong), and 0 in 1,000 cases
without --next (seeds 339000 to 339004 plain, 339010 to 339014 with
--choices).

With --connect (not with --next) the system's ports are connected to
expressions of the subcomponent's ports (a := t.x + t.y, b := 2 * t.y,
a := 3, ...): the system's derivatives are the same linear combinations
of the subcomponent's, in a discrete step too. While a derivative of an
expression was an input of its own in a discrete step (der(t.x + t.y) was
not der(t.x) + der(t.y) there), a refinement through such a connection
could fail at a discrete step: seed 348000 (30 cases) had 9 wrong
verdicts (NOT OK where z3 says OK). With the derivative of an expression
read as that combination of its variables' derivatives: 0 wrong verdicts
in 430 cases (seeds 348000 to 348005; 348006 to 348010 with --choices),
and 0 in 200 cases without --connect (348011, 348012 with --next;
348013, 348014 with --choices).

With --connect, seeds 349902 (30 cases), 349930 (100), 349942 (150)
and 349974 (100), and with --connect --choices 349912 (100) and 349951
(150): 0 wrong verdicts, each run by the release build and by a clang
build with the undefined-behaviour checks, whose outputs were alike.

With --defines each derivative of a port is written at times of another
name for the same value: an interface define (da := a), a define of a
define (ddb := db, db := b), an element of an array port connected as a
and b are, through a define over a computed index (ea := ab[1 - 1]) or
with that index itself (ab[2 - 1]), and in the subcomponent a define of
its port (sx := x). While a discrete step gave the derivative of a name
that is not a variable an input of its own, der(da) was free of der(a)
there: seed 351600 (20 cases) had 39 wrong verdicts of 60 (NOT OK where
z3 says OK). With a define read as its body: 0 wrong verdicts in 4,020
cases (seeds 351600 to 351800, by seed modulo 4 with --defines alone,
with --connect, --choices and --next), and 0 in 800 cases without
--defines (seeds 351600 to 351639, the same rotation).

Seeds 376601 to 376800 (release build), twice: 20 cases each, by seed
modulo 6 --plain, --choices, --next, --connect, --defines and --connect
--defines, then 40 each with the rotation shifted by three: 6 wrong
verdicts in 12,000 cases, all BOUND OK in every engine where z3 says NOT OK
(seed 376736 case 19, 376649 case 5 of the second pass). Both are
violations with no lasso: psi forces der(y) > 1.5 (or < -1/2) in every
continuous step and forbids y to go back in a discrete step (next(y) >
y, or no discrete step at all), so y runs off monotonically and no state
repeats; the engines look for lasso-shaped counterexamples and cannot
prove the property either. With der(y) of either sign allowed the same
case is NOT OK. No answer is wrong. A third pass (30 each, the rotation
shifted by one; 376601 to 376726 before it was stopped for time): 0 wrong
verdicts in 3,780 cases.

Seeds 376951 to 377100 (release build), twice: 10 cases each, by seed
modulo 6 --plain, --choices, --next, --connect, --defines and --connect
--defines, then 30 each with the rotation shifted by three: 0 wrong
verdicts in 6,000 cases.

Seeds 377101 to 377250 (release build), twice: 8 cases each, by seed
modulo 5 --choices, --next, --connect, --defines and --connect --defines
(the script refuses --next with --connect), then (377101 to 377196
before it was stopped for time) 16 each with the rotation shifted by
two: 0 wrong verdicts in 2,736 cases.

Seeds 377251 to 377400 (release build), twice: 8 cases each, by seed
modulo 5 --choices, --next, --connect, --defines and --connect --defines,
then 16 each with the rotation shifted by two: 0 wrong verdicts in 3,600
cases. From seed 377302 of the second pass on the runs had the revision
that switches BDD reordering on in hybrid time.

Seeds 377401 to 377550 (release build), twice: 8 cases each, by seed
modulo 5 --choices, --next, --connect, --defines and --connect --defines,
then 16 each with the rotation shifted by two: 0 wrong verdicts in 3,600
cases.

Seeds 377551 to 377600 (release build), three times: 8 cases each, by
seed modulo 5 --choices, --next, --connect, --defines and --connect
--defines, then 16 each with the rotation shifted by two, then 8 each
with it shifted by four: 0 wrong verdicts in 1,600 cases.

Seeds 377601 to 377750 (release build), twice: 8 cases each, by seed
modulo 5 --choices, --next, --connect, --defines and --connect
--defines, then 16 each with the rotation shifted by two: 0 wrong
verdicts in 3,600 cases.

Seeds 377751 to 377800 (release build), twice: 8 cases each, by seed
modulo 5 --choices, --next, --connect, --defines and --connect
--defines, then 16 each with the rotation shifted by two: 0 wrong
verdicts in 1,200 cases.

Seeds 377801 to 377950 (release build), twice: 8 cases each, by seed
modulo 5 --choices, --next, --connect, --defines and --connect --defines,
then 16 each with the rotation shifted by two: 0 wrong verdicts in 3,600
cases. The runs from seed 377874 of the second pass on had the revision
that mends the tightening's walks (fuzzcmd session 334827).

Seeds 377951 to 378100 (release build), three times: 8 cases each, by
seed modulo 5 --choices, --next, --connect, --defines and --connect
--defines, then 16 each with the rotation shifted by two, then 8 each
with it shifted by four: 0 wrong verdicts in 4,800 cases.

Seeds 378101 to 378250 (release build), three times: 8 cases each, by
seed modulo 5 --choices, --next, --connect, --defines and --connect
--defines, then 16 each with the rotation shifted by two, then 8 each
with it shifted by four: 0 wrong verdicts in 4,800 cases.

Seeds 378351 to 378450 (release build), four times: 10 cases each, by seed
modulo 7 plain, --choices, --next, --connect, --defines, --choices --next
and --connect --defines, then 30 each with the rotation shifted by one, 20
each shifted by two and 10 each shifted by three; then 3 each of the seeds
ending in 5 (the first turn), 0 (the third) and 3 and 8 (the fourth) on
the sanitizer build: 0 wrong verdicts in 7,000 cases on the release build
and 120 on the sanitizer build.

Seeds 378451 to 378650 (release build): 5 cases each, by seed modulo 7
plain, --choices, --next, --connect, --defines, --choices --next and
--connect --defines, then 10 each with the rotation shifted by one; and
the seeds ending in 5 on the sanitizer build, 5 each by the first turn: 0
wrong verdicts in 3,000 cases on the release build and 100 on the
sanitizer build, no sanitizer report.

Seeds 378651 to 378850 (release build): 5 cases each, by seed plus one
modulo 7 plain, --choices, --next, --connect, --defines, --choices --next
and --connect --defines; and every fifth seed from 378754 to 378849 on the
sanitizer build, 5 each by the same turn: 0 wrong verdicts in 1,000 cases
on the release build and 100 on the sanitizer build, no sanitizer report.

Seeds 378851 to 379050 (release build): 5 cases each, by seed modulo 7
plain, --choices, --next, --connect, --defines, --choices --next and
--connect --defines; and 378851 to 378870 and 378951 to 378954 on the
sanitizer build, 5 each by the same turn: 0 wrong verdicts in 1,000 cases on
the release build and 120 on the sanitizer build, no sanitizer report.

Seeds 379051 to 379250 (release build): 5 cases each, by seed modulo 7
plain, --choices, --next, --connect, --defines, --choices --next and
--connect --defines; and every tenth seed from 379055 to 379245 on the
sanitizer build, 5 each by the same turn: 0 wrong verdicts in 1,000 cases
on the release build and 100 on the sanitizer build, no sanitizer report.

Seeds 379251 to 379450 (release build): 5 cases each, by seed modulo 7
plain, --choices, --next, --connect, --defines, --choices --next and
--connect --defines; and every tenth seed from 379255 to 379445 on the
sanitizer build, 5 each by the same turn: 3 wrong verdicts in 1,000 cases
on the release build and 100 on the sanitizer build, no sanitizer report.
The three are one case, seed 379398 (--choices --next) case 0, BOUND OK in
every engine where z3 says NOT OK, the violation with no lasso of 376736:
psi reads "der(x) / 2 >= 2 and not ((2 * der(x) < 4) ? next(v) : next(x) <=
x)", so x rises in every continuous step and in every discrete one, and no
state repeats. No answer is wrong.

Not part of the test suite:

    bench/tesk/der-step-diff.py TESK [--count N] [--seed S] [--engines E,...] [--choices] [--next]
                               [--connect] [--defines]

Seeds 379491 to 379530, 379571 to 379610 and 379631 to 379650 (release
build): 5 cases each, by seed modulo 7 plain, --choices, --next, --connect,
--defines, --choices --next and --connect --defines; and 379495, 379505,
379515 and 379525 on the sanitizer build, 5 each by the same turn: 0 wrong
verdicts in 500 cases on the release build and 20 on the sanitizer build,
no sanitizer report.

Seeds 379751 to 379850 (release build): 5 cases each, by seed modulo 7
plain, --choices, --next, --connect, --defines, --choices --next and
--connect --defines; and the seeds ending in 5 from 379755 to 379845 on
the sanitizer build, 5 each by the same turn: 0 wrong verdicts in 500
cases on the release build and 50 on the sanitizer build, no sanitizer
report.

Seeds 379851 to 379950 (release build), three times: 5 cases each, by seed
modulo 7 plain, --choices, --next, --connect, --defines, --choices --next
and --connect --defines, then 10 each with the rotation shifted by three,
then 8 each with it shifted by five; and the seeds ending in 5 on the
sanitizer build, 5 each by the first turn: 0 wrong verdicts in 2,300 cases
on the release build and 50 on the sanitizer build, no sanitizer report.

Seeds 379951 to 380050 (release build), three times: 5 cases each, by seed
modulo 7 plain, --choices, --next, --connect, --defines, --choices --next
and --connect --defines, then 10 each with the rotation shifted by three,
then (379951 to 380013 before it was stopped for time) 8 each with it
shifted by five: 0 wrong verdicts in 2,004 cases on the release build.

Seeds 380051 to 380200 (release build), twice: 5 cases each, by seed
modulo 7 plain, --choices, --next, --connect, --defines, --choices --next
and --connect --defines, then 10 each with the rotation shifted by three;
and 380055, 380065, ..., 380145 on the sanitizer build by the first turn:
3 wrong verdicts in 2,250 cases on the release build and none in 50 on
the sanitizer build, no sanitizer report. All three are seed 380176
(--next, second pass) case 5, BOUND OK in every engine where z3 says NOT
OK, the kind of 376736: psi asks der(x) in (3/2, 2] in every step and
next(x) > x in every discrete step (a comparison of a next state holds in
discrete steps only, so its negation holds in every continuous one), so x
only grows and no counterexample is a lasso; with next(x) > x - 5 in its
place (x may fall back) the case is NOT OK. No answer is wrong.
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


# Set by --choices: conditions of ?: and Boolean ports among the formulas.
CHOICES = []
# Set by --next: comparisons of a next state, next(x) REL x, and next(p).
NEXT = []
# Set by --connect: the expressions of t.x and t.y that a and b are
# connected to, each with its derivative over dx, dy.
LINKS = [("t.x + t.y", lambda dx, dy: dx + dy), ("t.y - t.x", lambda dx, dy: dy - dx),
         ("2 * t.y", lambda dx, dy: 2 * dy), ("t.x / 2", lambda dx, dy: dx / 2),
         ("-t.x", lambda dx, dy: -dx), ("3", lambda dx, dy: z3.RealVal(0)),
         ("t.x", lambda dx, dy: dx), ("t.y", lambda dx, dy: dy)]
CONNECT = []
# Set by --defines: the names each port's derivative may be written with.
ALIASES = {}
DEFINES_SYSTEM = """    DEFINE da := a;
    DEFINE db := b;
    DEFINE ddb := db;
    DEFINE ea := ab[1 - 1];
    DEFINE eb := ab[2 - 1];
"""
DEFINES_SUB = """    DEFINE sx := x;
    DEFINE sy := y;
    DEFINE ssy := sy;
"""


def with_aliases(rng, written):
    """written with each der(v) of a port v that has other names written of
    one of them, drawn by rng."""
    if not ALIASES:
        return written
    return re.sub(r"der\((\w+)\)",
                  lambda m: f"der({rng.choice(ALIASES.get(m.group(1), [m.group(1)]))})", written)


def step_atom(rng):
    if rng.random() < 0.5:
        return ("step", "bool", rng.choice("pq"))
    return ("step", "jump", rng.randrange(2), rng.choice(OPS))


def formula(rng, depth):
    if depth == 0 or rng.random() < 0.3:
        if NEXT and rng.random() < 0.2:
            return step_atom(rng)
        if CHOICES and rng.random() < 0.15:
            return ("bool", rng.choice("pq"))
        return ("atom", atom(rng))
    if CHOICES and rng.random() < 0.3:
        kind = rng.choice(["ite", "itebool", "itenum", "choose"])
        condition = formula(rng, depth - 1)
        if kind == "choose":
            return (kind, condition, formula(rng, depth - 1), formula(rng, depth - 1))
        return (kind, condition, atom(rng)) if kind == "itenum" else (kind, condition)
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


def weaker_atom(rng, a, positive):
    term, op, c, m = a
    new_op, shift = rng.choice((WEAKER if positive else STRONGER)[op])
    return (term, new_op, c + shift, m)


def weaken(rng, f, positive=True):
    if f[0] == "atom":
        return ("atom", weaker_atom(rng, f[1], positive))
    if f[0] in ("bool", "step"):
        return f
    # Both choices on truth grow with their condition; the chosen value is
    # compared as an atom is.
    if f[0] in ("ite", "itebool"):
        return (f[0], weaken(rng, f[1], positive))
    if f[0] == "itenum":
        return ("itenum", f[1], weaker_atom(rng, f[2], positive))
    if f[0] == "choose":
        return ("choose", f[1], weaken(rng, f[2], positive), weaken(rng, f[3], positive))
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


def constant_text(c, m):
    return {1: f"{c}", 2: f"{c} * 2", 3: f"3 * {c}"}[m]


def text(f, x, y, p="p", q="q"):
    if f[0] == "atom":
        term, op, c, m = f[1]
        return f"{term.format(x=x, y=y)} {op} {constant_text(c, m)}"
    if f[0] == "bool":
        return p if f[1] == "p" else q
    if f[0] == "step":
        if f[1] == "bool":
            return f"next({p if f[2] == 'p' else q})"
        v = (x, y)[f[2]]
        return f"next({v}) {f[3]} {v}"
    if f[0] == "ite":
        return f"(({text(f[1], x, y, p, q)}) ? 1 : 0) = 1"
    if f[0] == "itebool":
        return f"(({text(f[1], x, y, p, q)}) ? {p} : {q}) = {p}"
    if f[0] == "itenum":
        term, op, c, m = f[2]
        return (f"(({text(f[1], x, y, p, q)}) ? {term.format(x=x, y=y)} : 0) {op} "
                f"{constant_text(c, m)}")
    if f[0] == "choose":
        c, a, b = (text(g, x, y, p, q) for g in f[1:])
        return f"(({c}) ? ({a}) : ({b}))"
    if f[0] == "not":
        return f"not ({text(f[1], x, y, p, q)})"
    return f"({text(f[1], x, y, p, q)}) {f[0]} ({text(f[2], x, y, p, q)})"


def compare(op, value, c):
    return {"<": value < c, "<=": value <= c, "=": value == c, ">": value > c,
            ">=": value >= c, "!=": value != c}[op]


def meaning(f, v):
    """f's truth in a step with the values v: dx, dy, p, q and, in a discrete
    step, nxt: the jumps jx, jy of x and y and the next values np, nq (None
    in a continuous step, where a comparison of a next state is false)."""
    if f[0] == "atom":
        term, op, c, m = f[1]
        return compare(op, VALUES[term](v["dx"], v["dy"]), c * m)
    if f[0] == "bool":
        return v[f[1]]
    if f[0] == "step":
        if v["nxt"] is None:
            return z3.BoolVal(False)
        if f[1] == "bool":
            return v["nxt"]["n" + f[2]]
        return compare(f[3], v["nxt"][("jx", "jy")[f[2]]], 0)
    if f[0] == "ite":
        return meaning(f[1], v)
    if f[0] == "itebool":
        return z3.Or(meaning(f[1], v), v["p"] == v["q"])
    if f[0] == "itenum":
        term, op, c, m = f[2]
        chosen = z3.If(meaning(f[1], v), VALUES[term](v["dx"], v["dy"]), z3.RealVal(0))
        return compare(op, chosen, c * m)
    if f[0] == "choose":
        return z3.If(*(meaning(g, v) for g in f[1:]))
    if f[0] == "not":
        return z3.Not(meaning(f[1], v))
    parts = [meaning(f[1], v), meaning(f[2], v)]
    return z3.And(*parts) if f[0] == "and" else z3.Or(*parts)


def step_values(name, p, q, discrete):
    dx, dy = z3.Reals(f"dx{name} dy{name}")
    v = {"dx": dx, "dy": dy, "p": p, "q": q, "nxt": None}
    if discrete:
        jx, jy = z3.Reals(f"jx{name} jy{name}")
        np, nq = z3.Bools(f"np{name} nq{name}")
        v["nxt"] = {"jx": jx, "jy": jy, "np": np, "nq": nq}
    return v


def satisfiable(*constraints):
    solver = z3.Solver()
    solver.add(*constraints)
    return solver.check() == z3.sat


def valid(phi, psi):
    """Whether always psi implies always phi over hybrid traces. A step
    where psi holds and phi does not ends a trace that meets psi in every
    step when it is continuous (the step repeats: each continuous step
    keeps p and q), or, when it is discrete, when its next values of p
    and q lead through discrete steps that meet psi to a continuous step
    that does (time must pass)."""
    p, q = z3.Bools("p q")
    v = step_values("", p, q, False)
    w = step_values("", p, q, False)
    if CONNECT:
        (_, fa), (_, fb) = CONNECT[0]
        w["dx"], w["dy"] = fa(v["dx"], v["dy"]), fb(v["dx"], v["dy"])
    if satisfiable(meaning(psi, v), z3.Not(meaning(phi, w))):
        return False
    if not NEXT:
        return True
    states = [(a, b) for a in (False, True) for b in (False, True)]
    # The states from which time can pass with psi, then those from which a
    # discrete step meeting psi reaches one of them.
    live = {s for s in states
            if satisfiable(meaning(psi, step_values("", z3.BoolVal(s[0]), z3.BoolVal(s[1]),
                                                    False)))}
    def steps_into(target, formula_ok):
        v = step_values("d", p, q, True)
        into = z3.Or(*[z3.And(v["nxt"]["np"] == t[0], v["nxt"]["nq"] == t[1]) for t in target])
        return satisfiable(meaning(psi, v), into, *formula_ok(v))
    grown = True
    while grown:
        grown = False
        for s in states:
            if s in live:
                continue
            fixed = lambda v, s=s: [v["p"] == s[0], v["q"] == s[1]]
            if live and steps_into(live, fixed):
                live.add(s)
                grown = True
    return not (live and steps_into(live, lambda v: [z3.Not(meaning(phi, v))]))


def boolean_ports(prefix):
    if not CHOICES:
        return ""
    return "".join(f"    OUTPUT PORT {name}: boolean;\n" for name in prefix)


def boolean_connections():
    return "    CONNECTION p := t.u;\n    CONNECTION q := t.v;\n" if CHOICES else ""


def kyv(phi, psi, rng):
    a_source = CONNECT[0][0][0] if CONNECT else "t.x"
    b_source = CONNECT[0][1][0] if CONNECT else "t.y"
    array_port = "    OUTPUT PORT ab: array(2) of continuous;\n" if ALIASES else ""
    array_connections = (f"    CONNECTION ab[0] := {a_source};\n    CONNECTION ab[1] := {b_source};\n"
                         if ALIASES else "")
    return f"""COMPONENT system
  INTERFACE
    OUTPUT PORT a: continuous;
    OUTPUT PORT b: continuous;
{array_port}{boolean_ports("pq")}{DEFINES_SYSTEM if ALIASES else ""}    CONTRACT c
      assume: TRUE;
      guarantee: always ({with_aliases(rng, text(phi, "a", "b", "p", "q"))});
  REFINEMENT
    SUB t : Sub;
    CONNECTION a := {a_source};
    CONNECTION b := {b_source};
{array_connections}{boolean_connections()}    CONTRACT c REFINEDBY t.k;
COMPONENT Sub
  INTERFACE
    OUTPUT PORT x: continuous;
    OUTPUT PORT y: continuous;
{boolean_ports("uv")}{DEFINES_SUB if ALIASES else ""}    CONTRACT k
      assume: TRUE;
      guarantee: always ({with_aliases(rng, text(psi, "x", "y", "u", "v"))});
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
    parser.add_argument("--choices", action="store_true",
                        help="also choices over Boolean combinations and Boolean ports")
    parser.add_argument("--next", action="store_true",
                        help="also next(x) REL x and next(p), bare and in conditions (implies "
                        "--choices)")
    parser.add_argument("--connect", action="store_true",
                        help="connect a and b to expressions of the subcomponent's ports")
    parser.add_argument("--defines", action="store_true",
                        help="write derivatives of ports at times of defines and array elements "
                        "with computed indexes")
    args = parser.parse_args()
    if args.defines:
        ALIASES.update({"a": ["a", "da", "ea", "ab[1 - 1]"], "b": ["b", "db", "ddb", "eb"],
                        "x": ["x", "sx"], "y": ["y", "sy", "ssy"]})
    if args.connect and args.next:
        parser.error("--connect does not go with --next")
    if args.next:
        NEXT.append(True)
        args.choices = True
    if args.choices:
        CHOICES.append(True)
    if not args.plain:
        TERMS[:] = list(VALUES)
    tesk = os.path.abspath(args.tesk)
    rng = random.Random(args.seed)
    # Names drawn apart from the cases, so a seed draws the same cases with
    # --defines as without.
    names = random.Random(-args.seed - 1)
    wrong = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            phi, psi = pair(rng)
            if args.connect:
                CONNECT[:] = [(rng.choice(LINKS), rng.choice(LINKS))]
            holds = valid(phi, psi)
            with open(os.path.join(work, "s.kyv"), "w") as f:
                model = kyv(phi, psi, names)
                f.write(model)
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
                          f"  phi: {text(phi, 'a', 'b')}\n  psi: {text(psi, 'x', 'y', 'u', 'v')}"
                          + (f"\n  a := {CONNECT[0][0][0]}, b := {CONNECT[0][1][0]}"
                             if CONNECT else "")
                          + "".join(f"\n  as written: {line.strip()}" for line in model.splitlines()
                                    if ALIASES and "guarantee:" in line))
            print(f"done {n}: psi -> phi {'valid' if holds else 'not valid'}", flush=True)
    print(f"{args.count} cases (seed {args.seed}), {wrong} wrong verdicts")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
