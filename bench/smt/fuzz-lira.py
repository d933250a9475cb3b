#!/usr/bin/env python3
"""Differential run of the SMT-LIB 2 driver against z3 on random mixed
integer/real scripts with to_int, equalities and inequalities.

    fuzz-lira.py DRIVER [COUNT] [FIRST-SEED] [--limit S] [--size N] [--keep DIR]

Each script declares a few Int and Real constants and asserts Boolean
combinations of linear atoms over them, over to_real of integer terms and
over to_int of real terms (floors of sums and of quotients by small
constants), with equalities that tie reals to integer combinations. The
driver runs with --check-models; both solvers get S seconds (10 by
default) and a time-out of the driver counts as a disagreement (z3 answers
these at once). --size N allows up to N times as many constants and
assertions (1 by default, which gives the same scripts as before). Prints one line per disagreement and a summary; exits 1 on
any, 77 without z3. With --keep, the scripts of disagreements are written
to DIR.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile


def num(k):
    return str(k) if k >= 0 else f"(- {k * -1})"


def real_num(k):
    return f"{k}.0" if k >= 0 else f"(- {-k}.0)"


def script(seed, size=1):
    rng = random.Random(seed)
    ints = [f"m{i}" for i in range(rng.randint(1, 3 * size))]
    reals = [f"y{i}" for i in range(rng.randint(1, 2 * size))]

    def int_term(depth):
        r = rng.random()
        if depth > 0 and r < 0.3:
            return f"(to_int {real_term(depth - 1)})"
        return rng.choice(ints)

    def real_leaf(depth):
        r = rng.random()
        if r < 0.45:
            return rng.choice(reals)
        if r < 0.85:
            return f"(to_real {int_term(depth)})"
        return real_num(rng.randint(-3, 3))

    def real_term(depth):
        terms = []
        for _ in range(rng.randint(1, 3)):
            c = rng.choice([1, 1, -1, 2, -2, 3, -3, 4, 6])
            t = real_leaf(depth)
            terms.append(t if c == 1 else f"(* {real_num(c)} {t})")
        s = terms[0] if len(terms) == 1 else "(+ " + " ".join(terms) + ")"
        if rng.random() < 0.25:
            s = f"(/ {s} {real_num(rng.choice([2, 3, 4, 6]))})"
        return s

    def int_side(depth):
        # k·(to_int (t / k)) against t: the floor encoding of a congruence.
        t = f"(- {int_term(depth)} (* {rng.randint(1, 4)} {int_term(depth)}))"
        k = rng.choice([2, 3, 6])
        return t, f"(* {k} (to_int (/ (to_real {t}) {real_num(k)})))"

    def atom():
        r = rng.random()
        if r < 0.2:
            a, b = int_side(1)
            return f"(= {a} {b})"
        if r < 0.35:
            # A real tied to an integer combination.
            xs = rng.sample(ints, min(len(ints), 2))
            s = " ".join(f"(* {num(rng.choice([1, -1, 2, -2, 3]))} {x})" for x in xs)
            s = f"(+ {s})" if len(xs) > 1 else s
            return f"(= {rng.choice(reals)} (to_real {s}))"
        op = rng.choice(["<=", "<", ">=", "=", "distinct", "<="])
        return f"({op} {real_term(2)} {real_num(rng.randint(-4, 4))})"

    def formula(depth):
        if depth == 0 or rng.random() < 0.45:
            a = atom()
            return f"(not {a})" if rng.random() < 0.2 else a
        k = rng.choice(["or", "and", "not"])
        if k == "not":
            return f"(not {formula(depth - 1)})"
        return f"({k} {formula(depth - 1)} {formula(depth - 1)})"

    out = ["(set-logic QF_LIRA)"] + [f"(declare-fun {x} () Int)" for x in ints]
    out += [f"(declare-fun {y} () Real)" for y in reals]
    for _ in range(rng.randint(2, 5 * size)):
        out.append(f"(assert {formula(rng.randint(0, 2))})")
    out.append("(check-sat)")
    return "\n".join(out) + "\n"


def answer(cmd, limit):
    try:
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=limit)
    except subprocess.TimeoutExpired:
        return "timeout"
    lines = p.stdout.split()
    if p.returncode != 0 and not lines:
        return "error: " + (p.stderr.strip().splitlines() or ["?"])[-1]
    return lines[0] if lines else "none"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("driver")
    ap.add_argument("count", nargs="?", type=int, default=100)
    ap.add_argument("first", nargs="?", type=int, default=1)
    ap.add_argument("--limit", type=float, default=10)
    ap.add_argument("--size", type=int, default=1)
    ap.add_argument("--keep")
    a = ap.parse_args()
    if shutil.which("z3") is None:
        print("z3 not found: skipped")
        return 77
    bad = 0
    counts = {}
    with tempfile.TemporaryDirectory() as d:
        # The run keeps the build it started with: a driver rebuilt while it
        # runs would answer the later seeds with another build. A link keeps
        # the old file when the linker replaces it; a copy where no link can
        # be made.
        driver = os.path.join(d, "driver")
        source = shutil.which(a.driver) or a.driver
        try:
            os.link(source, driver)
        except OSError:
            shutil.copy2(source, driver)
        for seed in range(a.first, a.first + a.count):
            path = os.path.join(d, f"lira-{seed}.smt2")
            with open(path, "w") as f:
                f.write(script(seed, a.size))
            ours = answer([driver, "--check-models", path], a.limit)
            theirs = answer(["z3", path], a.limit)
            counts[theirs] = counts.get(theirs, 0) + 1
            if ours != theirs and theirs in ("sat", "unsat"):
                bad += 1
                print(f"seed {seed}: driver {ours}, z3 {theirs}")
                if a.keep:
                    os.makedirs(a.keep, exist_ok=True)
                    shutil.copy(path, a.keep)
    print(f"{a.count} scripts, z3 answers {counts}, {bad} disagreements")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
