#!/usr/bin/env python3
"""Writes benchmark CNF files in DIMACS form.

  gen-cnf.py random VARS SEED      random 3-SAT at clause/variable ratio 4.26
  gen-cnf.py php HOLES             pigeonhole: HOLES + 1 pigeons, HOLES holes
  gen-cnf.py parity VARS SEED      two XOR chains over the same variables with
                                   opposite parities (unsatisfiable)
"""
import random
import sys


def emit(nvars, clauses):
    out = ["p cnf %d %d" % (nvars, len(clauses))]
    out += [" ".join(map(str, c)) + " 0" for c in clauses]
    sys.stdout.write("\n".join(out) + "\n")


def random3(nvars, seed):
    rng = random.Random(seed)
    clauses = []
    for _ in range(int(round(4.26 * nvars))):
        vs = rng.sample(range(1, nvars + 1), 3)
        clauses.append([v if rng.random() < 0.5 else -v for v in vs])
    emit(nvars, clauses)


def php(holes):
    pigeons = holes + 1
    var = lambda p, h: p * holes + h + 1
    clauses = [[var(p, h) for h in range(holes)] for p in range(pigeons)]
    for h in range(holes):
        for p in range(pigeons):
            for q in range(p + 1, pigeons):
                clauses.append([-var(p, h), -var(q, h)])
    emit(pigeons * holes, clauses)


def xor_chain(xs, parity, next_var, clauses):
    """Clauses for XOR(xs) == parity with fresh chaining variables."""
    acc = xs[0]
    for x in xs[1:]:
        t = next_var[0]
        next_var[0] += 1
        # t <-> acc xor x
        clauses += [[-t, acc, x], [-t, -acc, -x], [t, -acc, x], [t, acc, -x]]
        acc = t
    clauses.append([acc] if parity else [-acc])


def parity(nvars, seed):
    rng = random.Random(seed)
    xs = list(range(1, nvars + 1))
    next_var = [nvars + 1]
    clauses = []
    xor_chain(xs, 1, next_var, clauses)
    ys = xs[:]
    rng.shuffle(ys)
    xor_chain(ys, 0, next_var, clauses)
    emit(next_var[0] - 1, clauses)


def main():
    kind = sys.argv[1]
    if kind == "random":
        random3(int(sys.argv[2]), int(sys.argv[3]))
    elif kind == "php":
        php(int(sys.argv[2]))
    elif kind == "parity":
        parity(int(sys.argv[2]), int(sys.argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
