#!/usr/bin/env python3
"""Differential run of the SMT-LIB 2 driver against brute force on small
bounded integer problems.

    brute-lia.py DRIVER [COUNT] [FIRST-SEED] [-o NAME=VALUE]...

Each script boxes two or three integer variables in [-B, B] and asserts
random linear atoms (all relations, coefficients sharing factors, so that
many rational solutions are not integral) under Boolean structure, with
push/pop and several check-sats. Every check-sat is answered by enumerating
the box; the driver must agree and its models pass its own check
(--check-models). Prints one line per disagreement and a summary; exit 1 on
any.
"""
import itertools
import random
import subprocess
import sys


def num(k):
    return str(k) if k >= 0 else f"(- {-k})"


class Atom:
    def __init__(self, rng, xs):
        self.op = rng.choice(["<", "<=", ">", ">=", "=", "distinct", "=", "<="])
        f = rng.choice([1, 2, 3])
        self.terms = [(rng.choice([-3, -2, -1, 1, 2, 3]) * f, x)
                      for x in rng.sample(xs, rng.randint(1, len(xs)))]
        self.k = rng.randint(-7, 7)

    def text(self):
        ts = [x if c == 1 else f"(* {num(c)} {x})" for c, x in self.terms]
        lhs = ts[0] if len(ts) == 1 else "(+ " + " ".join(ts) + ")"
        return f"({self.op} {lhs} {num(self.k)})"

    def holds(self, env):
        s = sum(c * env[x] for c, x in self.terms)
        return {"<": s < self.k, "<=": s <= self.k, ">": s > self.k, ">=": s >= self.k,
                "=": s == self.k, "distinct": s != self.k}[self.op]


def formula(rng, xs, depth):
    if depth == 0 or rng.random() < 0.4:
        a = Atom(rng, xs)
        if rng.random() < 0.2:
            return (f"(not {a.text()})", lambda env, a=a: not a.holds(env))
        return (a.text(), a.holds)
    k = rng.choice(["or", "and", "=>", "not"])
    l_text, l_eval = formula(rng, xs, depth - 1)
    if k == "not":
        return (f"(not {l_text})", lambda env: not l_eval(env))
    r_text, r_eval = formula(rng, xs, depth - 1)
    op = {"or": lambda a, b: a or b, "and": lambda a, b: a and b,
          "=>": lambda a, b: (not a) or b}[k]
    return (f"({k} {l_text} {r_text})", lambda env: op(l_eval(env), r_eval(env)))


def script(seed):
    rng = random.Random(seed)
    xs = [f"x{i}" for i in range(rng.randint(2, 3))]
    box = rng.randint(2, 4)
    lines = ["(set-logic QF_LIA)"] + [f"(declare-fun {x} () Int)" for x in xs]
    lines += [f"(assert (and (<= {num(-box)} {x}) (<= {x} {box})))" for x in xs]
    frames = [[]]
    expected = []
    points = [dict(zip(xs, p)) for p in itertools.product(range(-box, box + 1), repeat=len(xs))]
    for _ in range(rng.randint(2, 5)):
        for _ in range(rng.randint(1, 3)):
            text, ev = formula(rng, xs, rng.randint(0, 2))
            lines.append(f"(assert {text})")
            frames[-1].append(ev)
        lines.append("(check-sat)")
        live = [ev for f in frames for ev in f]
        expected.append("sat" if any(all(ev(p) for ev in live) for p in points) else "unsat")
        if rng.random() < 0.5:
            lines.append("(push 1)")
            frames.append([])
        elif len(frames) > 1:
            lines.append("(pop 1)")
            frames.pop()
    return "\n".join(lines) + "\n", expected


def main():
    driver = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    first = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    opts = sys.argv[4:]
    bad = 0
    for seed in range(first, first + count):
        text, expected = script(seed)
        path = f"/tmp/brute-lia-{seed}-{random.getrandbits(32)}.smt2"
        with open(path, "w") as f:
            f.write(text)
        run = subprocess.run([driver, *opts, "--check-models", path], capture_output=True,
                             text=True, timeout=60)
        got = (run.stdout + run.stderr).split()
        if got != expected:
            print(f"seed {seed}: ours {got} expected {expected} ({path})")
            bad += 1
        else:
            subprocess.run(["rm", "-f", path])
    print(f"scripts {count} disagreements {bad}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
