#!/usr/bin/python3
"""Parametric refinement regions against instantiation, with z3 as judge.

Random inverter chains whose length is the first of 1 to 3 integer
parameters, under random parameter assumptions over all of them. For each
chain, tesk_check_param_refinement prints the region where the system's
refinement holds and the region where it fails; tesk_instantiate_
automatically_arch writes every admissible configuration, and
tesk_check_refinement decides each one. z3 checks that a configuration is
inside the printed valid region exactly when its check is OK, and that the
two regions partition the assumption (their conjunction unsatisfiable,
their disjunction equivalent to the assumption).

A check that stops undecided (more configurations than the assignments
bound of 256, so a counterexample can fall outside the candidates) shows
only what it proved: its regions must be disjoint and inside the
assumption, a configuration in the valid one must hold and one in the
failing one must fail. An unsatisfiable assumption must be refused.

SIZE (0 by default) widens the parameter ranges. Size 6, seed 40005, 20
cases: one case stopped undecided and printed the whole assumption as its
valid region, refuted configurations in it; after the fix 0 disagreements
there, and in 60 cases of size 5 (seed 40100) and 40 of size 3 (40001).

Not part of the test suite (needs python3-z3):

    bench/tesk/param-diff.py build/release/tesk [COUNT [SEED [SIZE [fans] [-bN]]]]

With "fans", two cases in three are fans instead of chains (the last
inverter named through n reads x or !x, the others x; see paramchain).
With "-bN" (with or without "fans"), each case is also checked under the
assignment bound N, its regions read from the XML result: a value in its
valid region (BoundValid for a BOUND OK) must hold and one in its failing
region must fail, on every configuration and against the unbounded regions;
its OK must hold everywhere, and a refuted value must give the summary of a
failed check.

A check whose configurations outnumber the default assignment bound and
whose candidates all refine says BOUND OK and prints no region: the
candidates' region is read from its XML result, and each configuration in
it must hold. Seed 83410, size 8, with fans and -b32: case 16 (288
configurations) was taken for a check without verdict while the script
knew only OK and NOT OK; with BOUND OK read, 17 cases agree.

Seed 83502, size 6, with fans and -b32: cases 6 and 10 (630 and 378
configurations, 256 candidates, every candidate refuted) said NOT OK with
the refuted candidates as the failing region and FALSE as the valid one,
which the script took for regions that should partition the assumption;
read as cut short, 15 cases agree.

Seed 70171, size 2, 12 cases with fans: 5 disagreed (refuted configurations
inside the printed valid region) while every connection reached the whole
array; after it reaches only the element its left index names, 12 agree.

Seeds 87901 to 87910 (release build), 10 cases each by seed modulo 4
(size 0, size 0 with fans, size 2, size 2 with fans and -b3), then 20
each by seed modulo 6 shifted by two (adding size 3 with fans and size 1
with -b2): 300 cases agree.

Seeds 88201 to 88215 (release build), 15 cases each by seed modulo 4 (size
0, size 0 with fans, size 2, size 2 with fans and -b3), then 15 each with
the rotation shifted by two: 450 cases agree. The chains hold no
parametric type below the first level: two instances of a type whose
subcomponents took other values were written with one definition
(tests/regress/tesk/param_collect_shared), which a scratch check of random
hierarchies three and four deep found, not this script.

Seeds 88431 to 88445 (release build), 15 cases each by seed modulo 4 (size
0, size 0 with fans, size 2, size 2 with fans and -b3), then 15 each by
seed modulo 6 shifted by two (adding size 3 with fans and size 1 with
-b2): 450 cases agree.

Seeds 88821 to 88835 (release build), 12 cases each by seed modulo 6
(size 0, size 0 with fans, size 2, size 2 with fans and -b3, size 3 with
fans, size 1 with -b2): 180 cases agree.

Seeds 89051 to 89065 (release build), 10 cases each by seed modulo 6 (size
0, size 0 with fans, size 2, size 2 with fans and -b3, size 3 with fans,
size 1 with -b2), then 20 each with the rotation shifted by two, then 4
each of 89053 (size 0 with fans) and 89060 (size 2 with fans and -b3) on
the sanitizer build: 458 cases agree.

Seeds 89476 to 89500 (release build), 8 cases each by seed modulo 6 (size
0, size 0 with fans, size 2, size 2 with fans and -b3, size 3 with fans,
size 1 with -b2), then 20 each with the rotation shifted by two, then 10
each by seed modulo 3 (size 5, size 6 with fans and -b32, size 8 with
fans and -b32), then 10 each of 89476 to 89487 by seed modulo 3 (size 2
with fans and -b1, size 3 with -b1, size 4 with fans and -b5), then 4
each of 89477 (size 0 with fans) and 89491 (size 2 with fans and -b3)
and 3 of 89479 (size 1 with -b2) on the sanitizer build: 1,081 cases
agree.

Seeds 89601 to 89622 (release build), 6 cases each by seed modulo 6 (size
0, size 0 with fans, size 2, size 2 with fans and -b3, size 3 with fans,
size 1 with -b2), then 18 each with the rotation shifted by one, then 12
each by seed plus two modulo 6 among size 5, size 6 with fans and -b32,
size 8 with fans and -b32, size 2 with fans and -b1, size 3 with -b1 and
size 4 with fans and -b5, then 6 each with the first rotation shifted by
three; then 3 each of the seeds ending in 5 (the first turn), 0 (the
third) and 3 and 8 (the fourth) on the sanitizer build: 924 cases agree on
the release build and 24 on the sanitizer build.

Seeds 89801 to 89825 (release build), 6 cases each by seed modulo 6 (size
0, size 0 with fans, size 2, size 2 with fans and -b3, size 3 with fans,
size 1 with -b2), then 12 each with the rotation shifted by one; then 6
each of the seeds ending in 5 (the first turn) on the sanitizer build:
450 cases agree on the release build and 18 on the sanitizer build.

Seeds 90001 to 90025 (release build), 6 cases each by seed plus one modulo
6 (the turn of 89801 to 89825); then 6 each of 90001, 90011 and 90021 on
the sanitizer build: 150 cases agree on the release build and 18 on the
sanitizer build.

Seeds 90201 to 90225 (release build), 6 cases each, size by seed modulo 3,
fans on odd seeds; then 6 each of 90205, 90215 and 90225 on the sanitizer
build: 150 cases agree on the release build and 18 on the sanitizer build.

Seeds 90501 to 90525 (release build), 6 cases each, size by seed modulo 3,
fans on odd seeds; then 6 cases of 90505 (size 2 with fans) on the sanitizer
build: 150 cases agree on the release build and 6 on the sanitizer build.

Seeds 90901 to 90920 (release build), 6 cases each, size by seed modulo 3,
fans on odd seeds; then 6 cases of 90905 and of 90915 on the sanitizer
build: 120 cases agree on the release build and 12 on the sanitizer build,
no sanitizer report.

Seeds 91221 to 91240 (release build), 6 cases each by seed modulo 6 (size
0, size 0 with fans, size 2, size 2 with fans and -b3, size 3 with fans,
size 1 with -b2); then 6 each of 91225 and 91235 on the sanitizer build:
120 cases agree on the release build and 12 on the sanitizer build, no
sanitizer report.

Seeds 91641 to 91660 (release build), 6 cases each by seed modulo 6 (size
0, size 0 with fans, size 2, size 2 with fans and -b3, size 3 with fans,
size 1 with -b2); then 6 each of 91645 and 91655 on the sanitizer build:
120 cases agree on the release build and 12 on the sanitizer build, no
sanitizer report.

Seeds 91741 to 91752 (release build), 6 cases each by seed modulo 6 (size
0, size 0 with fans, size 2, size 2 with fans and -b3, size 3 with fans,
size 1 with -b2); then 6 of 91745 on the sanitizer build, with the refuted
region printed in collection order and the iterative operators of the
contracts typed: 72 cases agree on the release build and 6 on the
sanitizer build, no sanitizer report.

Seeds 91921 to 91932 (release build), 6 cases each by seed modulo 6 (size
0, size 0 with fans, size 2, size 2 with fans and -b3, size 3 with fans,
size 1 with -b2): 72 cases agree on the release build.

Seeds 92401 to 92435 (release build), 6 cases each by seed modulo 6 (size
0, size 0 with fans, size 2, size 2 with fans and -b3, size 3 with fans,
size 1 with -b2), then 12 each with the rotation shifted by three; then 6
of 92415 on the sanitizer build: 630 cases agree on the release build and
6 on the sanitizer build, no sanitizer report.
"""
import sys

# Usage first, before the imports that need the oracle.
if __name__ == "__main__" and any(a in ("-h", "--help") for a in sys.argv[1:]):
    print(__doc__)
    sys.exit(0)

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import xml.dom.minidom

import z3

from paramchain import chain

NAMES = ["n", "m", "k"]


def random_assumption(rng, params, size=0):
    """Ranges of up to 4 + SIZE values, the chain up to 5 + 2 SIZE long."""
    parts = []
    for p in params:
        lo = rng.randint(1, 2 + size)
        parts.append(f"{p} >= {lo} & {p} <= {lo + rng.randint(1, 3 + size)}")
    if len(params) > 1 and rng.random() < 0.7:
        a, b = rng.sample(params, 2)
        parts.append(rng.choice([f"{a} != {b}", f"{a} + {b} <= {6 + size}", f"{a} <= {b}"]))
    return " & ".join(parts)


TOKEN = re.compile(r"\s*(->|<->|!=|<=|>=|[()&|!=<>+\-*]|\d+|[A-Za-z_][A-Za-z_0-9.]*)")


def parse(text, env):
    tokens = TOKEN.findall(text)
    pos = [0]

    def peek():
        return tokens[pos[0]] if pos[0] < len(tokens) else None

    def take(t=None):
        tok = tokens[pos[0]]
        if t is not None and tok != t:
            raise ValueError(f"expected {t} in {text!r}")
        pos[0] += 1
        return tok

    def implication():
        left = disjunction()
        if peek() == "->":
            take()
            return z3.Implies(left, implication())
        if peek() == "<->":
            take()
            return left == implication()
        return left

    def disjunction():
        left = conjunction()
        while peek() == "|":
            take()
            left = z3.Or(left, conjunction())
        return left

    def conjunction():
        left = negation()
        while peek() == "&":
            take()
            left = z3.And(left, negation())
        return left

    def negation():
        if peek() == "!":
            take()
            return z3.Not(negation())
        return relation()

    def relation():
        left = arith()
        op = peek()
        if op in ("=", "!=", "<", "<=", ">", ">="):
            take()
            right = arith()
            return {"=": left == right, "!=": left != right, "<": left < right,
                    "<=": left <= right, ">": left > right, ">=": left >= right}[op]
        return left

    def arith():
        left = atom()
        while peek() in ("+", "-", "*"):
            op = take()
            right = atom()
            left = left + right if op == "+" else left - right if op == "-" else left * right
        return left

    def atom():
        tok = take()
        if tok == "(":
            inner = implication()
            take(")")
            return inner
        if tok == "TRUE":
            return z3.BoolVal(True)
        if tok == "FALSE":
            return z3.BoolVal(False)
        if tok.isdigit():
            return z3.IntVal(int(tok))
        return env.setdefault(tok, z3.Int(tok))

    result = implication()
    if pos[0] != len(tokens):
        raise ValueError(f"trailing text in {text!r}")
    return result


def run(tesk, work, script):
    with open(os.path.join(work, "run.cmd"), "w") as f:
        f.write(script + "\nquit\n")
    return subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "run.cmd"], cwd=work,
                          capture_output=True, text=True)


def valid(s, f):
    solver = z3.Solver()
    solver.add(z3.Not(f))
    return solver.check() == z3.unsat


def bounded_regions(tesk, work, bound, env):
    """The word and the regions of the check under the assignment bound (the
    default one when bound is None), read from its XML result (a BOUND OK
    prints no region in text)."""
    option = "" if bound is None else f"-b {bound} "
    name = f"bound-{bound or 'default'}.xml"
    checked = run(tesk, work, f"tesk_check_param_refinement {option}-f xml -o {name} "
                  "-i chain.kyv")
    path = os.path.join(work, name)
    if not os.path.exists(path):
        return None, None, None, checked
    values = xml.dom.minidom.parse(path).getElementsByTagName("Value")
    # The implementation obligation is the first value.
    value = values[0]
    region = value.getAttribute("BoundValid") or value.getAttribute("Valid")
    return (value.getAttribute("Summary"), parse(region, env),
            parse(value.getAttribute("Invalid"), env), checked)


def one_case(tesk, rng, index, size=0, fans=False, bound=None):
    params = NAMES[: rng.randint(1, 3)]
    assumption = random_assumption(rng, params, size)
    negate = rng.random() < 0.5
    last = rng.choice([None, "x", "!x"]) if fans else None
    work = tempfile.mkdtemp(prefix="param-diff-")
    try:
        with open(os.path.join(work, "chain.kyv"), "w") as f:
            f.write(chain(params, assumption, negate, last))
        checked = run(tesk, work, "tesk_check_param_refinement -i chain.kyv")
        env = {}
        a = parse(assumption, env)
        if valid(None, z3.Not(a)):
            # No configuration at all: the check refuses the specification.
            ok = "unable to find assignments that satisfy" in checked.stderr
            print(f"case {index}: {assumption} unsatisfiable, "
                  f"{'refused' if ok else 'NOT REFUSED'}")
            return ok
        m_ok = re.search(
            r'implementation of "pass"\.\.\. (?:Warning: .*\n)?\[(OK|NOT OK|BOUND OK)\]',
            checked.stdout + checked.stderr)
        if m_ok is None:
            print(f"case {index}: no verdict\n{checked.stdout}{checked.stderr}")
            return False
        # Stopped undecided (the assignments bound cut the candidates short):
        # the regions are only what was shown, and need not cover the assumption.
        undecided = "cannot progress" in checked.stderr
        # Candidates cut by the bound and all refuted: the failing region
        # holds the refuted ones only, and the values left out are in
        # neither region.
        undecided = undecided or "assignments bound for component type reached" in checked.stderr
        if m_ok.group(1) == "BOUND OK":
            # More configurations than the default assignment bound, none of
            # the candidates refuted: only the candidates are proved, and
            # the text prints no region; the XML result has them.
            word, good, bad, _ = bounded_regions(tesk, work, None, env)
            if word != "BOUND OK" or "limited by the bound" not in checked.stdout:
                print(f"case {index}: BOUND OK in text, {word} in XML\n{checked.stdout}")
                return False
            undecided = True
        elif m_ok.group(1) == "OK":
            good, bad = a, z3.BoolVal(False)
        else:
            good = parse(re.search(r"\[OK with the following assumption '(.*)'\]",
                                   checked.stdout).group(1), env)
            bad = parse(re.search(r"\[NOT OK with the following assumption '(.*)'\]",
                                  checked.stdout).group(1), env)
            # Every configuration failing, the failing region is printed as
            # TRUE: the whole assumption, as the valid one of an OK check.
            if z3.is_true(bad) and z3.is_false(good):
                bad = a
        ok = valid(None, z3.Not(z3.And(good, bad))) and valid(
            None, z3.Implies(z3.Or(good, bad), a) if undecided else z3.Or(good, bad) == a)
        if not ok:
            print(f"case {index}: the regions do not partition {assumption}")
        if bound is not None:
            word, b_good, b_bad, b_checked = bounded_regions(tesk, work, bound, env)
            if word is None:
                print(f"case {index}: -b {bound} gave no result\n{b_checked.stderr}")
                return False
            # What the bounded check proves, the unbounded one must not
            # contradict: its valid values valid, its failing ones failing.
            b_undecided = "cannot progress" in b_checked.stderr
            if not valid(None, z3.Implies(z3.And(a, b_good), z3.Not(bad))) or not (
                    undecided or valid(None, z3.Implies(z3.And(a, b_bad), bad))):
                print(f"case {index}: -b {bound} {word} regions {b_good} / {b_bad} "
                      f"against {good} / {bad}")
                ok = False
            # A refuted value is a failed check, whatever stopped the loop.
            fails = not valid(None, z3.Not(z3.And(a, b_bad)))
            if fails and "Summary: some checks failed." not in b_checked.stdout:
                print(f"case {index}: -b {bound} refuted {b_bad} but the summary "
                      f"says otherwise")
                ok = False
        run(tesk, work, "tesk_instantiate_automatically_arch -i chain.kyv")
        number = 0
        while os.path.exists(os.path.join(work, f"instantiated_{number}.kyv")):
            with open(os.path.join(work, f"instantiated_{number}.csv")) as f:
                values = dict(re.findall(r"([A-Za-z_]\w*) = (-?\d+)", f.read()))
            point = z3.And([env.setdefault(p, z3.Int(p)) == int(v) for p, v in values.items()])
            inside = valid(None, z3.Implies(point, good))
            refuted = valid(None, z3.Implies(point, bad))
            plain = run(tesk, work, f"tesk_check_refinement -i instantiated_{number}.kyv")
            holds = "Summary: everything is OK." in plain.stdout
            if (inside and not holds) or (refuted and holds) or (
                    not undecided and inside != holds):
                print(f"case {index}: {values} inside={inside} but the check says {holds}")
                ok = False
            if bound is not None:
                # A bounded OK or BOUND OK must never hide a failing value
                # inside its region, nor refute a holding one.
                b_in = valid(None, z3.Implies(point, b_good))
                b_out = valid(None, z3.Implies(point, b_bad))
                if (b_in and not holds) or (b_out and holds) or (word == "OK" and not holds):
                    print(f"case {index}: {values} -b {bound} {word} in={b_in} "
                          f"refuted={b_out} but the check says {holds}")
                    ok = False
            number += 1
        shape = "chain" if last is None else f"fan of {last}"
        print(f"case {index}: {assumption} ({'!' if negate else ''}{shape}): {number} "
              f"configurations,{' undecided,' if undecided else ''} "
              f"{'agree' if ok else 'DISAGREE'}")
        return ok
    finally:
        shutil.rmtree(work)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    # Regions of many configurations nest their parentheses deep.
    sys.setrecursionlimit(100000)
    tesk = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    size = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    fans = "fans" in sys.argv[5:]
    bounds = [int(w[2:]) for w in sys.argv[5:] if w.startswith("-b")]
    bound = bounds[0] if bounds else None
    results = [one_case(tesk, rng, i, size, fans, bound) for i in range(count)]
    print(f"{sum(results)}/{count} cases agree")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
