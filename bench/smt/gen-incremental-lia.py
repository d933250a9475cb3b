#!/usr/bin/env python3
"""Incremental QF_LIA scripts made of many check-sat-assuming calls.

    gen-incremental-lia.py FIRST LAST [--named] [--wide] [--out DIR]
    gen-incremental-lia.py FIRST LAST [--named] [--wide] --run DRIVER [-o NAME=VALUE]...
                           [--timeout S] [--keep DIR]

Each seed from FIRST to LAST gives one script: 4 to 8 integer constants
boxed in [-20, 20]; one to three equalities over 2 to 4 of them with
coefficients from +-2 to +-11, whose right-hand side is the value at a
point of the box drawn first (so the base problem is satisfiable); then 30
to 120 checks. Four checks in five are check-sat-assuming over one to three
comparisons (<, <=, >, >=, =) drawn for that check alone, some negated;
the others are plain check-sat. Between checks the script pushes (now and
then asserting a comparison inside the new scope) and pops. A comparison
has one or two terms with coefficients +-1 to +-3, or with --wide 2 to 4
terms with coefficients +-1 to +-7. With --named every comparison is
assumed through a fresh Boolean constant declared in the current scope and
asserted equal to it.

Without --run the scripts go to DIR/SEED.smt2 (or, for a single seed and
no --out, to standard output). With --run each script is answered by z3
and by DRIVER (the built smtlib-run, given the -o options); every check's
answer must be z3's. Prints one line per script (seed, checks, the
driver's and z3's times) and a last line with the totals and the number
of disagreements; exits 1 on any. --keep DIR keeps the failing scripts.
The same seed gives the same script.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time


def num(k):
    return str(k) if k >= 0 else f"(- {-k})"


def linear(rng, terms):
    parts = []
    for c, x in terms:
        parts.append(x if c == 1 else f"(* {num(c)} {x})")
    return parts[0] if len(parts) == 1 else "(+ " + " ".join(parts) + ")"


def script(seed, named, wide):
    rng = random.Random(seed)
    xs = [f"x{i}" for i in range(rng.randint(4, 8))]
    out = ["(set-logic QF_LIA)"] + [f"(declare-fun {x} () Int)" for x in xs]
    for x in xs:
        out.append(f"(assert (and (<= (- 20) {x}) (<= {x} 20)))")
    point = {x: rng.randint(-20, 20) for x in xs}
    for _ in range(rng.randint(1, 3)):
        vs = rng.sample(xs, rng.randint(2, min(4, len(xs))))
        terms = [(rng.choice([-1, 1]) * rng.randint(2, 11), x) for x in vs]
        rhs = sum(c * point[x] for c, x in terms)
        out.append(f"(assert (= {linear(rng, terms)} {num(rhs)}))")

    def comparison():
        if wide:
            vs = rng.sample(xs, rng.randint(2, min(4, len(xs))))
            terms = [(rng.choice([-1, 1]) * rng.randint(1, 7), x) for x in vs]
        else:
            vs = rng.sample(xs, rng.randint(1, 2))
            terms = [(rng.choice([-1, 1]) * rng.randint(1, 3), x) for x in vs]
        op = rng.choice(["<", "<=", ">", ">=", "="])
        bound = sum(c * point[x] for c, x in terms) + rng.randint(-8, 8)
        return f"({op} {linear(rng, terms)} {num(bound)})"

    fresh = [0]

    def assumption():
        atom = comparison()
        if named:
            b = f"a{fresh[0]}"
            fresh[0] += 1
            out.append(f"(declare-fun {b} () Bool)")
            out.append(f"(assert (= {b} {atom}))")
            atom = b
        return f"(not {atom})" if rng.random() < 0.3 else atom

    depth = 0
    for _ in range(rng.randint(30, 120)):
        r = rng.random()
        if r < 0.25 and depth < 4:
            out.append("(push 1)")
            depth += 1
            if rng.random() < 0.5:
                out.append(f"(assert {comparison()})")
        elif r < 0.45 and depth > 0:
            out.append("(pop 1)")
            depth -= 1
        if rng.random() < 0.8:
            lits = [assumption() for _ in range(rng.randint(1, 3))]
            out.append(f"(check-sat-assuming ({' '.join(lits)}))")
        else:
            out.append("(check-sat)")
    out.append("(exit)")
    return "\n".join(out) + "\n"


def answers(cmd, timeout):
    start = time.monotonic()
    try:
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)
        text = p.stdout
    except subprocess.TimeoutExpired:
        text = "timeout"
    took = time.monotonic() - start
    return [w for w in text.split() if w in ("sat", "unsat", "unknown", "timeout")], took


def run(args, seeds):
    opts = []
    for o in args.o:
        opts += ["-o", o]
    work = tempfile.mkdtemp()
    bad = 0
    total_driver = total_z3 = 0.0
    total_checks = 0
    try:
        for seed in seeds:
            text = script(seed, args.named, args.wide)
            path = os.path.join(work, f"{seed}.smt2")
            with open(path, "w") as f:
                f.write(text)
            checks = text.count("(check-sat")
            want, tz = answers(["z3", path], args.timeout)
            got, td = answers([args.run] + opts + [path], args.timeout)
            total_driver += td
            total_z3 += tz
            total_checks += checks
            verdict = "ok"
            if got != want or len(want) != checks or "unknown" in want or "timeout" in want:
                bad += 1
                n = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
                verdict = f"DIFFER at check {n + 1}: driver {got[n:n + 1]} z3 {want[n:n + 1]}"
                if args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    shutil.copy(path, args.keep)
            print(f"{seed} checks {checks} driver {td:.2f}s z3 {tz:.2f}s {verdict}", flush=True)
    finally:
        shutil.rmtree(work)
    print(f"scripts {len(seeds)} checks {total_checks} driver {total_driver:.2f}s "
          f"z3 {total_z3:.2f}s disagreements {bad}")
    return 1 if bad else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("first", type=int)
    ap.add_argument("last", type=int)
    ap.add_argument("--named", action="store_true")
    ap.add_argument("--wide", action="store_true")
    ap.add_argument("--out")
    ap.add_argument("--run")
    ap.add_argument("-o", action="append", default=[])
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--keep")
    args = ap.parse_args()
    seeds = range(args.first, args.last + 1)
    if args.run:
        sys.exit(run(args, seeds))
    if args.out is None and len(seeds) == 1:
        sys.stdout.write(script(args.first, args.named, args.wide))
        return
    os.makedirs(args.out or ".", exist_ok=True)
    for seed in seeds:
        with open(os.path.join(args.out or ".", f"{seed}.smt2"), "w") as f:
            f.write(script(seed, args.named, args.wide))


if __name__ == "__main__":
    main()
