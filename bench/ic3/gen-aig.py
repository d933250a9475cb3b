#!/usr/bin/env python3
"""Writes benchmark circuits in the ASCII AIGER format, with verdicts known
by construction.

  gen-aig.py FAMILY N [--fix V] one circuit on standard output; --fix
                                gives a parameter family's parameters the
                                values of V's bits (bit i: parameter i)
  gen-aig.py --all DIR          the standard set into DIR, with DIR/MANIFEST
                                listing "name verdict depth" (depth: the
                                number of steps of the shortest violation of
                                a safety property, - otherwise) and
                                DIR/PARAMS listing, for the parameter
                                families, "name verdicts monotone index..."
                                (verdicts: h or v for each valuation V in
                                order; monotone: yes when setting a parameter
                                true never breaks the property, no otherwise;
                                the parameters' AIGER variable indices)

Families (N is the size):
  counter N          N-bit counter from 0, bad at 2^N - 1: violated at
                     depth 2^N - 1
  counter-reset N    the same counter wrapping to 0 after 2^(N-1) - 1: safe
                     (the top bit stays 0), and not k-inductive below
                     k = 2^(N-1)
  shift N            N-stage shift register fed by an input, bad when every
                     stage holds 1: violated at depth N
  shift-safe N       the register fed only after a 0 was shifted in, bad when
                     two neighbouring stages hold 1: safe
  ring1 N, ring2 N   N stations passing tokens on an input, a station enters
                     its critical section when it holds a token and asks;
                     bad when two are critical. One token: safe; two: violated
                     at depth 1
  arbiter N          round-robin arbiter for N clients (a rotating one-hot
                     pointer grants the client it points to); bad when two
                     grants are given: safe
  arbiter-fault N    the same with a fault input that also grants client 0:
                     violated at depth 2
  fifo N             occupancy count of a FIFO of N - 1 entries with push and
                     pop inputs, whose full flag comes one entry late; bad at
                     the count N: violated at depth N
  twins N            two counters stepped by the same input, the second
                     skipping the value N + 1; bad when they differ:
                     violated at depth N + 1
Justice versions (a counterexample is a run on which the justice literal
holds infinitely often):
  counter-live N     free-running counter, justice: the value 0 (violated)
  counter-sat-live N saturating counter, justice: the value 0 (holds)
  ring-live N        one token, justice: the token at station 0 (violated)
  ring1-live N       one token, justice: tokens at stations 0 and 1 (holds)
  arbiter-live N     justice: two grants (holds)
  arbiter-fault-live N  with the fault input, justice: two grants (violated)
  ring-pair-live N   one token, justice of two literals: the token at station
                     0, the token at the last station (violated)
  ring-split-live N  one token and a latch d of open initial value that never
                     changes, justice of two literals: the token at station 0
                     with d, and with not d (holds; each literal alone is
                     violated)
Parameter families (N parameters: latches whose next state is the latch
itself and whose initial value is open; bit i of a valuation is parameter i):
  ring-param N       N stations, two neighbouring tokens moving together;
                     parameter i disables station i's critical section; bad
                     when two are critical: holds exactly when every two
                     neighbouring stations have one disabled (a parameter
                     set true never breaks the property)
  counter-param N    N-bit counter wrapping to 0 at the value the parameters
                     spell, bad at 2^N - 1: holds exactly when some parameter
                     is false
  ring-param-live N  one token; station i keeps it for ever when parameter
                     i is set; justice: the token at the last station: holds
                     exactly when some station before the last is stuck (a
                     parameter set true never breaks it; the last one is
                     free)
"""
import os
import sys


class Aig:
    def __init__(self):
        self.nvars = 0
        self.inputs, self.latches, self.ands = [], [], []
        self.bad, self.constraints, self.justice = [], [], []
        self.params = []

    def var(self):
        self.nvars += 1
        return 2 * self.nvars

    def input(self):
        v = self.var()
        self.inputs.append(v)
        return v

    def latch(self, reset=0):
        v = self.var()
        self.latches.append([v, None, reset])
        return v

    def param(self, value=None):
        """A latch that keeps its initial value: open when value is None."""
        v = self.var()
        self.latches.append([v, v, v if value is None else value])
        self.params.append(v)
        return v

    def set_next(self, l, nxt):
        for rec in self.latches:
            if rec[0] == l:
                rec[1] = nxt
                return
        raise ValueError(l)

    def and_(self, a, b):
        if a == 0 or b == 0:
            return 0
        if a == 1:
            return b
        if b == 1:
            return a
        if a == b:
            return a
        if a == b ^ 1:
            return 0
        v = self.var()
        self.ands.append((v, a, b))
        return v

    def or_(self, a, b):
        return self.and_(a ^ 1, b ^ 1) ^ 1

    def xor(self, a, b):
        return self.or_(self.and_(a, b ^ 1), self.and_(a ^ 1, b))

    def all_(self, lits):
        r = 1
        for l in lits:
            r = self.and_(r, l)
        return r

    def any_(self, lits):
        r = 0
        for l in lits:
            r = self.or_(r, l)
        return r

    def at_least_two(self, lits):
        one, two = 0, 0
        for l in lits:
            two = self.or_(two, self.and_(one, l))
            one = self.or_(one, l)
        return two

    def equals(self, bits, value):
        return self.all_(b if (value >> i) & 1 else b ^ 1 for i, b in enumerate(bits))

    def text(self):
        j = len(self.justice)
        head = "aag %d %d %d 0 %d %d %d %d 0" % (
            self.nvars, len(self.inputs), len(self.latches), len(self.ands), len(self.bad),
            len(self.constraints), j)
        out = [head]
        out += [str(i) for i in self.inputs]
        for l, n, r in self.latches:
            out.append("%d %d" % (l, n) if r == 0 else "%d %d %d" % (l, n, r))
        out += [str(b) for b in self.bad]
        out += [str(c) for c in self.constraints]
        out += [str(len(js)) for js in self.justice]
        for js in self.justice:
            out += [str(x) for x in js]
        out += ["%d %d %d" % g for g in self.ands]
        return "\n".join(out) + "\n"


def counter_bits(a, n, mode):
    """An n-bit counter; mode: 'free', 'wrap' (to 0 after 2^(n-1) - 1) or
    'saturate' (stops at the maximum)."""
    bits = [a.latch() for _ in range(n)]
    carry = 1
    if mode == "saturate":
        carry = a.equals(bits, (1 << n) - 1) ^ 1
    wrap = a.equals(bits, (1 << (n - 1)) - 1) if mode == "wrap" else 0
    for b in bits:
        nxt = a.xor(b, carry)
        if mode == "wrap":
            nxt = a.and_(nxt, wrap ^ 1)
        a.set_next(b, nxt)
        carry = a.and_(b, carry)
    return bits


def plus_one(a, bits, cond):
    """bits + 1 when cond, else bits (wrapping)."""
    out, carry = [], cond
    for b in bits:
        out.append(a.xor(b, carry))
        carry = a.and_(b, carry)
    return out


def minus_one(a, bits, cond):
    """bits - 1 when cond, else bits (wrapping)."""
    out, borrow = [], cond
    for b in bits:
        out.append(a.xor(b, borrow))
        borrow = a.and_(b ^ 1, borrow)
    return out


def ring(a, n, tokens, disabled=None, stuck=None):
    """A token ring; disabled[i] keeps station i out of its critical
    section, stuck[i] keeps the token at station i for ever."""
    move = a.input()
    t = [a.latch(1 if i < tokens else 0) for i in range(n)]
    crit = [a.latch() for _ in range(n)]
    for i in range(n):
        prev = t[i - 1]
        take = a.and_(move, prev)
        keep = a.and_(move ^ 1, t[i])
        if stuck:
            take = a.and_(take, stuck[i - 1] ^ 1)
            keep = a.or_(keep, a.and_(stuck[i], t[i]))
        a.set_next(t[i], a.or_(take, keep))
        enter = a.and_(t[i], a.input())
        if disabled:
            enter = a.and_(enter, disabled[i] ^ 1)
        a.set_next(crit[i], enter)
    return t, crit


def arbiter(a, n, fault):
    p = [a.latch(1 if i == 0 else 0) for i in range(n)]
    g = [a.latch() for _ in range(n)]
    f = a.input() if fault else 0
    for i in range(n):
        a.set_next(p[i], p[i - 1])
        grant = a.and_(a.input(), p[i])
        if i == 0 and fault:
            grant = a.or_(grant, f)
        a.set_next(g[i], grant)
    return p, g


def build(family, n, fix=None):
    a = Aig()
    params = []
    if family in PARAM_FAMILIES:
        params = [a.param(None if fix is None else (fix >> i) & 1) for i in range(n)]
    if family == "ring-param":
        t, crit = ring(a, n, 2, disabled=params)
        a.bad.append(a.at_least_two(crit))
    elif family == "counter-param":
        bits = [a.latch() for _ in range(n)]
        wrap = a.all_(a.xor(b, p) ^ 1 for b, p in zip(bits, params))
        carry = 1
        for b in bits:
            a.set_next(b, a.and_(a.xor(b, carry), wrap ^ 1))
            carry = a.and_(b, carry)
        a.bad.append(a.equals(bits, (1 << n) - 1))
    elif family == "ring-param-live":
        t, crit = ring(a, n, 1, stuck=params)
        a.justice.append([t[-1]])
    elif family == "counter":
        bits = counter_bits(a, n, "free")
        a.bad.append(a.equals(bits, (1 << n) - 1))
    elif family == "counter-reset":
        bits = counter_bits(a, n, "wrap")
        a.bad.append(a.equals(bits, (1 << n) - 1))
    elif family in ("shift", "shift-safe"):
        x = a.input()
        r = [a.latch() for _ in range(n)]
        feed = x if family == "shift" else a.and_(x, r[0] ^ 1)
        prev = feed
        for s in r:
            a.set_next(s, prev)
            prev = s
        if family == "shift":
            a.bad.append(a.all_(r))
        else:
            a.bad.append(a.any_(a.and_(r[i], r[i + 1]) for i in range(n - 1)))
    elif family == "fifo":
        push, pop = a.input(), a.input()
        count = [a.latch() for _ in range(n.bit_length() + 1)]
        full = a.equals(count, n)
        do_push = a.and_(push, full ^ 1)
        do_pop = a.and_(pop, a.equals(count, 0) ^ 1)
        up = a.and_(do_push, do_pop ^ 1)
        down = a.and_(do_pop, do_push ^ 1)
        for b, nxt in zip(count, minus_one(a, plus_one(a, count, up), down)):
            a.set_next(b, nxt)
        a.bad.append(a.equals(count, n))
    elif family == "twins":
        step = a.input()
        width = (n + 2).bit_length()
        first = [a.latch() for _ in range(width)]
        second = [a.latch() for _ in range(width)]
        for b, nxt in zip(first, plus_one(a, first, step)):
            a.set_next(b, nxt)
        skip = a.and_(step, a.equals(second, n))
        for b, nxt in zip(second, plus_one(a, plus_one(a, second, step), skip)):
            a.set_next(b, nxt)
        a.bad.append(a.any_(a.xor(x, y) for x, y in zip(first, second)))
    elif family in ("ring1", "ring2"):
        t, crit = ring(a, n, 1 if family == "ring1" else 2)
        a.bad.append(a.at_least_two(crit))
    elif family in ("arbiter", "arbiter-fault"):
        p, g = arbiter(a, n, family == "arbiter-fault")
        a.bad.append(a.at_least_two(g))
    elif family in ("counter-live", "counter-sat-live"):
        bits = counter_bits(a, n, "free" if family == "counter-live" else "saturate")
        a.justice.append([a.equals(bits, 0)])
    elif family in ("ring-live", "ring1-live"):
        t, crit = ring(a, n, 1)
        a.justice.append([t[0] if family == "ring-live" else a.and_(t[0], t[1])])
    elif family == "ring-pair-live":
        t, crit = ring(a, n, 1)
        a.justice.append([t[0], t[-1]])
    elif family == "ring-split-live":
        t, crit = ring(a, n, 1)
        d = a.var()
        a.latches.append([d, d, d])
        a.justice.append([a.and_(t[0], d), a.and_(t[0], d ^ 1)])
    elif family in ("arbiter-live", "arbiter-fault-live"):
        p, g = arbiter(a, n, family == "arbiter-fault-live")
        a.justice.append([a.at_least_two(g)])
    else:
        raise SystemExit("unknown family " + family)
    return a


PARAM_FAMILIES = ("ring-param", "counter-param", "ring-param-live")
MONOTONE = ("ring-param", "ring-param-live")


def param_holds(family, n, v):
    """The verdict of a parameter family under valuation v."""
    bit = [(v >> i) & 1 for i in range(n)]
    if family == "ring-param":
        return all(bit[i] or bit[i - 1] for i in range(n))
    if family == "counter-param":
        return v != (1 << n) - 1
    if family == "ring-param-live":
        return any(bit[:-1])
    raise SystemExit("unknown family " + family)


# family -> (verdict, depth of the shortest violation or None)
def expected(family, n):
    return {
        "counter": ("violated", (1 << n) - 1),
        "counter-reset": ("holds", None),
        "shift": ("violated", n),
        "shift-safe": ("holds", None),
        "ring1": ("holds", None),
        "ring2": ("violated", 1),
        "arbiter": ("holds", None),
        "arbiter-fault": ("violated", 2),
        "fifo": ("violated", n),
        "twins": ("violated", n + 1),
        "counter-live": ("violated", None),
        "counter-sat-live": ("holds", None),
        "ring-live": ("violated", None),
        "ring1-live": ("holds", None),
        "arbiter-live": ("holds", None),
        "arbiter-fault-live": ("violated", None),
        "ring-pair-live": ("violated", None),
        "ring-split-live": ("holds", None),
    }[family]


STANDARD = [
    ("counter", [4, 6, 8, 10, 12]),
    ("counter-reset", [4, 8, 12, 16, 20]),
    ("shift", [4, 8, 16, 32]),
    ("shift-safe", [4, 8, 16, 32]),
    ("ring1", [4, 8, 16, 32, 64]),
    ("ring2", [4, 8, 16, 32, 64]),
    ("arbiter", [4, 8, 16, 32]),
    ("arbiter-fault", [4, 8, 16, 32]),
    ("counter-live", [3, 4, 5]),
    ("counter-sat-live", [4, 8, 12]),
    ("ring-live", [4, 8, 16]),
    ("ring1-live", [4, 8, 16]),
    ("arbiter-live", [4, 8, 16]),
    ("arbiter-fault-live", [4, 8, 16]),
    ("ring-pair-live", [4, 8]),
    ("ring-split-live", [4, 8]),
]

PARAM_STANDARD = [
    ("ring-param", [2, 3, 4, 5, 6]),
    ("counter-param", [2, 4, 6]),
    ("ring-param-live", [2, 4, 6]),
]


def main(argv):
    if len(argv) >= 2 and argv[1] == "--all":
        out = argv[2]
        os.makedirs(out, exist_ok=True)
        with open(os.path.join(out, "MANIFEST"), "w") as manifest:
            for family, sizes in STANDARD:
                for n in sizes:
                    name = "%s-%d" % (family, n)
                    with open(os.path.join(out, name + ".aag"), "w") as f:
                        f.write(build(family, n).text())
                    verdict, depth = expected(family, n)
                    manifest.write("%s %s %s\n" % (name, verdict, "-" if depth is None else depth))
        with open(os.path.join(out, "PARAMS"), "w") as manifest:
            for family, sizes in PARAM_STANDARD:
                for n in sizes:
                    name = "%s-%d" % (family, n)
                    a = build(family, n)
                    with open(os.path.join(out, name + ".aag"), "w") as f:
                        f.write(a.text())
                    verdicts = "".join("h" if param_holds(family, n, v) else "v"
                                       for v in range(1 << n))
                    indices = " ".join(str(p // 2) for p in a.params)
                    monotone = "yes" if family in MONOTONE else "no"
                    manifest.write("%s %s %s %s\n" % (name, verdicts, monotone, indices))
        return 0
    fix = None
    if len(argv) == 5 and argv[3] == "--fix":
        fix = int(argv[4])
    elif len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    sys.stdout.write(build(argv[1], int(argv[2]), fix).text())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
