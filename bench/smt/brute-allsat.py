#!/usr/bin/env python3
"""Differential run of the SMT-LIB 2 driver's check-allsat against brute
force on small Boolean problems.

    brute-allsat.py DRIVER [COUNT] [FIRST-SEED] [-o NAME=VALUE]...

Each script asserts a random formula F over up to six Boolean constants,
then, inside a backtrack point, a second formula G, and enumerates the
models of F and G projected on a random subset of the constants. Every
projection printed must extend to an assignment satisfying the assertions,
each comes once, and their number is the number of distinct projections of
the satisfying assignments. A projection may leave constants out (model
minimisation): each of its completions counts as printed. After the enumeration the problem answers unsat
until the point is popped; a second enumeration over F alone must then find
F's projections again: the blocking clauses went with the pop. Prints one
line per disagreement and a summary; exit 1 on any.
"""
import itertools
import random
import subprocess
import sys


def formula(rng, xs, depth):
    if depth == 0 or rng.random() < 0.25:
        x = rng.choice(xs)
        return (x, lambda env: env[x]) if rng.random() < 0.6 else (
            f"(not {x})", lambda env: not env[x])
    op = rng.choice(["and", "or", "not", "=>", "xor", "ite", "="])
    if op == "not":
        t, f = formula(rng, xs, depth - 1)
        return f"(not {t})", lambda env: not f(env)
    if op == "ite":
        (tc, fc), (tt, ft), (te, fe) = (formula(rng, xs, depth - 1) for _ in range(3))
        return f"(ite {tc} {tt} {te})", lambda env: ft(env) if fc(env) else fe(env)
    (ta, fa), (tb, fb) = formula(rng, xs, depth - 1), formula(rng, xs, depth - 1)
    ev = {"and": lambda a, b: a and b, "or": lambda a, b: a or b,
          "=>": lambda a, b: (not a) or b, "xor": lambda a, b: a != b,
          "=": lambda a, b: a == b}[op]
    return f"({op} {ta} {tb})", lambda env: ev(fa(env), fb(env))


def projections(xs, proj, holds):
    out = set()
    for values in itertools.product([False, True], repeat=len(xs)):
        env = dict(zip(xs, values))
        if holds(env):
            out.add(tuple(env[x] for x in proj))
    return out


def parse_models(lines, proj):
    """The printed projections at the head of `lines`, each expanded to its
    completions over `proj`, and the lines after them."""
    models = []
    n = 0
    while n < len(lines) and lines[n].startswith("("):
        lits = lines[n].strip()[1:-1]
        got = {}
        for part in lits.replace("(not ", "!").replace(")", "").split():
            got[part.lstrip("!")] = not part.startswith("!")
        open_ = [x for x in proj if x not in got]
        for values in itertools.product([False, True], repeat=len(open_)):
            full = dict(got, **dict(zip(open_, values)))
            models.append(tuple(full[x] for x in proj))
        n += 1
    return models, n, lines[n:]


def main():
    args = [a for a in sys.argv[1:]]
    opts = []
    while "-o" in args:
        i = args.index("-o")
        opts += ["-o", args[i + 1]]
        del args[i:i + 2]
    driver = args[0]
    count = int(args[1]) if len(args) > 1 else 50
    first = int(args[2]) if len(args) > 2 else 1
    bad = 0
    for seed in range(first, first + count):
        rng = random.Random(seed)
        xs = [f"b{i}" for i in range(rng.randint(2, 6))]
        tf, ff = formula(rng, xs, 3)
        tg, fg = formula(rng, xs, 2)
        proj = rng.sample(xs, rng.randint(1, len(xs)))
        plist = " ".join(proj)
        script = "\n".join(
            ["(set-logic QF_UF)"] + [f"(declare-fun {x} () Bool)" for x in xs] +
            [f"(assert {tf})", "(push 1)", f"(assert {tg})", f"(check-allsat ({plist}))",
             "(check-sat)", "(pop 1)", "(push 1)", f"(check-allsat ({plist}))", "(pop 1)",
             "(check-sat)"]) + "\n"
        run = subprocess.run([driver] + opts + ["/dev/stdin"], input=script, text=True,
                             capture_output=True)
        lines = run.stdout.splitlines()
        both = projections(xs, proj, lambda env: ff(env) and fg(env))
        alone = projections(xs, proj, ff)
        problems = []
        try:
            first_models, n1, rest = parse_models(lines, proj)
            if rest[0] != str(n1):
                problems.append(f"first count {rest[0]} printed {n1}")
            if rest[1] != "unsat":
                problems.append(f"after the enumeration {rest[1]}")
            second_models, n2, tail = parse_models(rest[2:], proj)
            if tail[0] != str(n2):
                problems.append(f"second count {tail[0]} printed {n2}")
            if tail[1] != ("sat" if alone else "unsat"):
                problems.append(f"after the pop {tail[1]}")
            for got, want in ((first_models, both), (second_models, alone)):
                if sorted(got) != sorted(want) or len(set(got)) != len(got):
                    problems.append(f"models {sorted(got)} expected {sorted(want)}")
        except (IndexError, ValueError) as e:
            problems.append(f"unreadable output ({e}): {run.stdout!r} {run.stderr!r}")
        if run.returncode != 0:
            problems.append(f"exit {run.returncode}: {run.stderr.strip()}")
        if problems:
            bad += 1
            print(f"seed {seed}: " + "; ".join(problems))
    print(f"scripts {count} disagreements {bad}")
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
