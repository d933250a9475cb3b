#!/usr/bin/env python3
"""Writes structured benchmark CNF files in DIMACS form (circuits through the
Tseitin encoding, and graph colouring).

  gen-struct.py factor BITS NUMBER   NUMBER = a * b with 1 < a, b and a, b of
                                     BITS bits, through an array multiplier
                                     (satisfiable iff NUMBER is composite)
  gen-struct.py factor-prime BITS SEED   factor with a random prime NUMBER of
                                     2 * BITS - 1 or 2 * BITS bits (unsatisfiable)
  gen-struct.py factor-semi BITS SEED    factor with NUMBER the product of two
                                     random primes of BITS bits (satisfiable)
  gen-struct.py miter BITS           an array multiplier and a carry-save
                                     multiplier of BITS-bit operands differ
                                     somewhere (unsatisfiable)
  gen-struct.py colour NODES SEED    3-colouring of a random graph with 2.3
                                     edges per node (near the threshold)
  gen-struct.py counter BITS STEPS   a BITS-bit counter with enable and
                                     synchronous reset, unrolled STEPS steps
                                     from 0, reaches STEPS + 1 (unsatisfiable:
                                     it counts at most one per step)
  gen-struct.py counter-sat BITS STEPS   the same reaching STEPS (satisfiable)
  gen-struct.py random3 VARS SEED    random 3-SAT at clause/variable ratio 4.26
                                     (the threshold: about half are satisfiable)
  gen-struct.py random5 VARS SEED    random 5-SAT at ratio 20 (below the
                                     threshold of about 21.1: mostly satisfiable)
  gen-struct.py unroll BITS STEPS SEED   recovering the start value of a
                                     BITS-bit register r := r * a + 1 (a odd,
                                     drawn from SEED) from the upper half of
                                     its value at each of STEPS steps
                                     (satisfiable: the values come from a run)
  gen-struct.py unroll-miter BITS STEPS   a register r := r * x + 1 from 1, x
                                     an input word of each step, built twice
                                     (an array and a carry-save multiplier),
                                     differs after STEPS steps (unsatisfiable)

The unrollings are encoded the way a netlist flattener writes them: every
step's register bits are variables of their own, tied to the previous step's
values by equivalences, and every multiplier and adder output is copied
through a buffer, so the files are full of chains of equivalent variables.

Any kind may be followed by --shuffle SEED: the variables are renamed and the
clauses and their literals reordered by a permutation drawn from SEED, which
gives a family of instances of the same difficulty to take medians over.
"""
import random
import sys


class Circuit:
    """Gates as clauses; literal 1 stands for true through a unit clause."""

    def __init__(self):
        self.nvars = 1
        self.clauses = [[1]]

    def new(self):
        self.nvars += 1
        return self.nvars

    def const(self, value):
        return 1 if value else -1

    def and2(self, a, b):
        if a == -1 or b == -1:
            return -1
        if a == 1:
            return b
        if b == 1:
            return a
        g = self.new()
        self.clauses += [[-g, a], [-g, b], [g, -a, -b]]
        return g

    def or2(self, a, b):
        return -self.and2(-a, -b)

    def xor2(self, a, b):
        if abs(a) == 1:
            return -b if a == 1 else b
        if abs(b) == 1:
            return -a if b == 1 else a
        g = self.new()
        self.clauses += [[-g, a, b], [-g, -a, -b], [g, -a, b], [g, a, -b]]
        return g

    def full_add(self, a, b, c):
        s = self.xor2(self.xor2(a, b), c)
        carry = self.or2(self.and2(a, b), self.and2(c, self.xor2(a, b)))
        return s, carry

    def ripple_add(self, xs, ys):
        """Sum of two little-endian words of the same width, one bit wider."""
        carry = -1
        out = []
        for x, y in zip(xs, ys):
            s, carry = self.full_add(x, y, carry)
            out.append(s)
        return out + [carry]

    def equiv(self, a):
        """A fresh variable tied to a by an equivalence (a buffer or a
        register bit of the next step)."""
        g = self.new()
        self.clauses += [[-g, a], [g, -a]]
        return g

    def inputs(self, width):
        return [self.new() for _ in range(width)]

    def equal_const(self, xs, value):
        for i, x in enumerate(xs):
            self.clauses.append([x] if (value >> i) & 1 else [-x])

    def emit(self):
        emit(self.nvars, self.clauses)


# Set by --shuffle: the generator of the renaming applied by emit.
shuffle_rng = None


def emit(nvars, clauses):
    if shuffle_rng is not None:
        names = list(range(1, nvars + 1))
        shuffle_rng.shuffle(names)
        clauses = [[names[abs(l) - 1] * (1 if l > 0 else -1) for l in c] for c in clauses]
        for c in clauses:
            shuffle_rng.shuffle(c)
        shuffle_rng.shuffle(clauses)
    out = ["p cnf %d %d" % (nvars, len(clauses))]
    out += [" ".join(map(str, c)) + " 0" for c in clauses]
    sys.stdout.write("\n".join(out) + "\n")


def is_prime(n):
    if n < 4:
        return n > 1
    if n % 2 == 0:
        return False
    d = 3
    while d * d <= n:
        if n % d == 0:
            return False
        d += 2
    return True


def random_prime(rng, low, high):
    """A prime drawn uniformly among the odd numbers of [low, high)."""
    while True:
        n = rng.randrange(low, high) | 1
        if n < high and is_prime(n):
            return n


def array_multiply(c, xs, ys):
    """Row by row: each partial product added to the running sum."""
    width = len(xs) + len(ys)
    acc = [-1] * width
    for j, y in enumerate(ys):
        row = [-1] * j + [c.and2(x, y) for x in xs]
        row += [-1] * (width - len(row))
        acc = c.ripple_add(acc, row)[:width]
    return acc


def carry_save_multiply(c, xs, ys):
    """Column compression with full adders, then one ripple addition."""
    width = len(xs) + len(ys)
    columns = [[] for _ in range(width + 1)]
    for i, x in enumerate(xs):
        for j, y in enumerate(ys):
            columns[i + j].append(c.and2(x, y))
    for k in range(width):
        while len(columns[k]) > 2:
            a, b, d = columns[k].pop(0), columns[k].pop(0), columns[k].pop(0)
            s, carry = c.full_add(a, b, d)
            columns[k].append(s)
            columns[k + 1].append(carry)
    left = [col[0] if col else -1 for col in columns[:width]]
    right = [col[1] if len(col) > 1 else -1 for col in columns[:width]]
    return c.ripple_add(left, right)[:width]


def factor(bits, number):
    c = Circuit()
    xs, ys = c.inputs(bits), c.inputs(bits)
    c.equal_const(array_multiply(c, xs, ys), number)
    # Neither factor is 1 (0 cannot give a non-zero product).
    c.clauses.append([-xs[0]] + xs[1:])
    c.clauses.append([-ys[0]] + ys[1:])
    c.emit()


def miter(bits):
    c = Circuit()
    xs, ys = c.inputs(bits), c.inputs(bits)
    p, q = array_multiply(c, xs, ys), carry_save_multiply(c, ys, xs)
    c.clauses.append([c.xor2(a, b) for a, b in zip(p, q)])
    c.emit()


def colour(nodes, seed):
    rng = random.Random(seed)
    edges = set()
    while len(edges) < int(round(2.3 * nodes)):
        a, b = rng.sample(range(nodes), 2)
        edges.add((min(a, b), max(a, b)))
    var = lambda n, k: 3 * n + k + 1
    clauses = []
    for n in range(nodes):
        clauses.append([var(n, k) for k in range(3)])
        clauses += [[-var(n, k), -var(n, l)] for k in range(3) for l in range(k + 1, 3)]
    for a, b in sorted(edges):
        clauses += [[-var(a, k), -var(b, k)] for k in range(3)]
    emit(3 * nodes, clauses)


def counter(bits, steps, target):
    c = Circuit()
    value = [-1] * bits
    for _ in range(steps):
        enable, reset = c.new(), c.new()
        incremented = []
        carry = enable
        for v in value:
            incremented.append(c.xor2(v, carry))
            carry = c.and2(v, carry)
        value = [c.and2(-reset, b) for b in incremented]
    c.equal_const(value, target)
    c.emit()


def buffered(c, xs):
    return [c.equiv(x) if abs(x) != 1 else x for x in xs]


def unroll(bits, steps, seed):
    """The state of r := r * a + 1 (a odd, drawn from the seed) recovered from
    the upper half of each step's value, r at the start unknown."""
    rng = random.Random(seed)
    c = Circuit()
    mask = (1 << bits) - 1
    a = rng.getrandbits(bits) | 1
    value = rng.getrandbits(bits)
    r = c.inputs(bits)
    multiplier = [c.const((a >> i) & 1) for i in range(bits)]
    one = [c.const(i == 0) for i in range(bits)]
    for _ in range(steps):
        value = (value * a + 1) & mask
        p = buffered(c, array_multiply(c, r, multiplier)[:bits])
        r = buffered(c, c.ripple_add(p, one)[:bits])
        c.equal_const(r[bits // 2:], value >> (bits // 2))
    c.emit()


def unroll_miter(bits, steps):
    """r := r * x + 1 from r = 1, x an input word of each step, built twice."""
    c = Circuit()
    one = [c.const(i == 0) for i in range(bits)]
    r = r2 = one
    for _ in range(steps):
        xs = c.inputs(bits)
        p = buffered(c, array_multiply(c, r, xs)[:bits])
        r = buffered(c, c.ripple_add(p, one)[:bits])
        p2 = buffered(c, carry_save_multiply(c, xs, r2)[:bits])
        r2 = buffered(c, c.ripple_add(p2, one)[:bits])
    c.clauses.append([c.xor2(a, b) for a, b in zip(r, r2)])
    c.emit()


def random_ksat(k, nvars, ratio, seed):
    rng = random.Random(seed)
    clauses = []
    for _ in range(int(round(ratio * nvars))):
        vs = rng.sample(range(1, nvars + 1), k)
        clauses.append([v if rng.random() < 0.5 else -v for v in vs])
    emit(nvars, clauses)


def main():
    global shuffle_rng
    argv = sys.argv[1:]
    if len(argv) >= 2 and argv[-2] == "--shuffle":
        shuffle_rng = random.Random(int(argv[-1]))
        argv = argv[:-2]
    if not argv:
        sys.exit(__doc__)
    kind, args = argv[0], [int(a) for a in argv[1:]]
    if kind == "factor":
        factor(*args)
    elif kind == "factor-prime":
        bits, rng = args[0], random.Random(args[1])
        factor(bits, random_prime(rng, 1 << (2 * bits - 2), 1 << (2 * bits)))
    elif kind == "factor-semi":
        bits, rng = args[0], random.Random(args[1])
        a = random_prime(rng, 1 << (bits - 1), 1 << bits)
        factor(bits, a * random_prime(rng, 1 << (bits - 1), 1 << bits))
    elif kind == "miter":
        miter(*args)
    elif kind == "colour":
        colour(*args)
    elif kind == "counter":
        counter(args[0], args[1], args[1] + 1)
    elif kind == "counter-sat":
        counter(args[0], args[1], args[1])
    elif kind == "unroll":
        unroll(*args)
    elif kind == "unroll-miter":
        unroll_miter(*args)
    elif kind == "random3":
        random_ksat(3, args[0], 4.26, args[1])
    elif kind == "random5":
        random_ksat(5, args[0], 20.0, args[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
