#!/usr/bin/python3
"""Floating-point conversions on tiny formats: every engine against z3.

    fp-conv-sweep.py DRIVER [--formats E:S,...] [--jobs N] [--cases DIR]
                     [--only TEXT] [--no-symbolic]

DRIVER is smtlib-run. For every format (_ FloatingPoint E S) with E in
2..5 and S in 3..6 (the term manager wants two stored significand bits),
or the listed ones, and each conversion the reader knows: fp.to_sbv and
fp.to_ubv of the widths 2, 3, 5 and 8, fp.roundToIntegral, to_fp of
another format, to_fp of signed and unsigned bit-vectors of the widths 2,
3, 5 and 8 and to_fp of a rational numeral (the reader has no fp.to_real),
under each of the four rounding modes, it asks

  * point questions: every input pattern pinned by an equality, the
    outputs read back with get-value; and the constant terms themselves,
    which the term layer folds;
  * symbolic questions: "exists x with conv(x) = c" for every output c of
    a small range, or a sample of a large one.

Each script goes to the driver at default options, with preprocessing off
(so the conversion is bit-blasted, not folded) in the eager engine with
each bit-blasting mode, in the lazy engine and in the interval engine
(engines that refuse an operator are listed, not counted), and to z3.

Where SMT-LIB leaves the result open (fp.to_sbv and fp.to_ubv of NaN, an
infinity or a value whose rounded integer does not fit, roundToIntegral to
an integer beyond the format), our engines are compared with the folded
constant only. Elsewhere the folded constant is also compared with z3 and
with the exact value computed here from rationals, which decides between
the two: z3 itself is wrong on some tiny formats (roundToIntegral of a
subnormal), and those answers are listed apart. A symbolic question on a
conversion to a bit-vector is asked of z3 with x limited to the inputs of
a defined result, and of our engines with and without that limit.

Prints one line per disagreement, the refusals and a summary; exits 1 on
a disagreement of ours, 0 when everything agrees or z3 is absent (then it
says so). --cases DIR keeps a small reproducer script for every wrong
point answer.
"""
import argparse
import concurrent.futures as cf
import os
import random
import shutil
import subprocess
import sys
import tempfile
from fractions import Fraction

MODES = ["RNE", "RTZ", "RTP", "RTN"]
BV_WIDTHS = [2, 3, 5, 8]
NOPRE = ["-o", "preprocessor.simplification=0", "-o", "preprocessor.toplevel_propagation=false"]
ENGINES = {
    "default": [],
    "eager": NOPRE,
    "eager-cnf": NOPRE + ["-o", "theory.fp.bit_blast_mode=0"],
    "eager-synth": NOPRE + ["-o", "theory.fp.bit_blast_mode=2"],
    "lazy": NOPRE + ["-o", "theory.fp.mode=0", "-o", "theory.fp.bv_combination_enabled=false"],
    "intervals": NOPRE + ["-o", "theory.fp.mode=2"],
}
SYMBOLIC_LIMIT = 24
TIMEOUT = 600


# ---- The format, exactly ----

class Fmt:
    def __init__(self, e, s):
        self.e, self.s, self.m = e, s, s - 1
        self.bias = (1 << (e - 1)) - 1
        self.nbits = 1 + e + self.m

    def sort(self):
        return f"(_ FloatingPoint {self.e} {self.s})"

    def literal(self, p):
        m, e = self.m, self.e
        sign, field, frac = p >> (e + m), (p >> m) & ((1 << e) - 1), p & ((1 << m) - 1)
        return f"(fp #b{sign} #b{field:0{e}b} #b{frac:0{m}b})"

    def decode(self, p):
        """('nan' | 'inf' | 'num', sign, value) of a pattern."""
        m, e = self.m, self.e
        sign, field, frac = p >> (e + m), (p >> m) & ((1 << e) - 1), p & ((1 << m) - 1)
        if field == (1 << e) - 1:
            return ("nan" if frac else "inf"), sign, None
        if field == 0:
            v = Fraction(frac, 1 << m) * Fraction(2) ** (1 - self.bias)
        else:
            v = Fraction(frac + (1 << m), 1 << m) * Fraction(2) ** (field - self.bias)
        return "num", sign, -v if sign else v

    def finite_values(self):
        """Sorted (value, pattern) of the non-negative finite patterns."""
        out = []
        for p in range(1 << (self.nbits - 1)):
            c, _, v = self.decode(p)
            if c == "num":
                out.append((v, p))
        return out

    def pattern_of(self, v, sign=0):
        """The pattern of an exactly representable value."""
        if v == 0:
            return sign << (self.nbits - 1)
        for w, p in self.finite_values():
            if w == abs(v):
                return p | ((1 << (self.nbits - 1)) if v < 0 else 0)
        raise ValueError(v)

    def round(self, v, mode, sign=None):
        """The pattern of the rational v rounded into the format; a zero
        takes the given sign, or v's."""
        neg = v < 0 if sign is None or v != 0 else bool(sign)
        a = abs(v)
        vals = self.finite_values()
        # One step past the largest finite value stands for the infinity.
        top = vals[-1][0] + (vals[-1][0] - vals[-2][0])
        inf = ((1 << self.e) - 1) << self.m
        cands = vals + [(top, inf)]
        lo = max((c for c in cands if c[0] <= a), key=lambda c: c[0], default=None)
        hi = min((c for c in cands if c[0] >= a), key=lambda c: c[0], default=(top, inf))
        if a > top:
            lo = hi = (top, inf)
        away = (mode == "RTP" and not neg) or (mode == "RTN" and neg)
        if lo[0] == a:
            pick = lo
        elif mode == "RNE":
            d = (a - lo[0]) - (hi[0] - a)
            pick = hi if d > 0 or (d == 0 and (hi[1] & 1) == 0) else lo
            if a >= top:
                pick = hi
        else:
            pick = hi if away else lo
            if pick[1] == inf and not away:
                pick = vals[-1]
        if pick[1] == inf and a > vals[-1][0] and not away and mode != "RNE":
            pick = vals[-1]
        return pick[1] | ((1 << (self.nbits - 1)) if neg else 0)


def round_int(v, mode):
    """v rounded to an integer under mode."""
    f = v.numerator // v.denominator
    if f == v:
        return f
    if mode == "RTZ":
        return f if v > 0 else f + 1
    if mode == "RTP":
        return f + 1
    if mode == "RTN":
        return f
    d = v - f
    if d > Fraction(1, 2) or (d == Fraction(1, 2) and f % 2):
        return f + 1
    return f


def to_bv_ref(fmt, p, mode, w, signed):
    """The integer SMT-LIB gives, modulo 2^w; None where it gives none."""
    c, _, v = fmt.decode(p)
    if c != "num":
        return None
    n = round_int(v, mode)
    lo, hi = (-(1 << (w - 1)), (1 << (w - 1))) if signed else (0, 1 << w)
    return n % (1 << w) if lo <= n < hi else None


def round_to_integral_ref(fmt, p, mode):
    c, sign, v = fmt.decode(p)
    if c == "nan":
        return "NaN"
    if c == "inf":
        return p
    n = round_int(v, mode)
    if n == 0:
        return sign << (fmt.nbits - 1)
    r = fmt.round(Fraction(n), mode)
    # An integer beyond the format has no integral value to round to.
    return r if fmt.decode(r)[2] == n else None


def cast_ref(src, dst, p, mode):
    c, sign, v = src.decode(p)
    if c == "nan":
        return "NaN"
    if c == "inf":
        return (sign << (dst.nbits - 1)) | (((1 << dst.e) - 1) << dst.m)
    return dst.round(v, mode, sign)


# ---- Reading get-value answers ----

def tokens(text):
    out, i = [], 0
    while i < len(text):
        ch = text[i]
        if ch in "()":
            out.append(ch)
            i += 1
        elif ch.isspace():
            i += 1
        else:
            j = i
            while j < len(text) and not text[j].isspace() and text[j] not in "()":
                j += 1
            out.append(text[i:j])
            i = j
    return out


def parse_all(text):
    toks, pos, out = tokens(text), 0, []

    def one():
        nonlocal pos
        t = toks[pos]
        pos += 1
        if t != "(":
            return t
        lst = []
        while toks[pos] != ")":
            lst.append(one())
        pos += 1
        return lst

    while pos < len(toks):
        out.append(one())
    return out


def bits(tok):
    if tok.startswith("#b"):
        return int(tok[2:], 2), len(tok) - 2
    if tok.startswith("#x"):
        return int(tok[2:], 16), 4 * (len(tok) - 2)
    raise ValueError(tok)


def value_of(v):
    """A bit-vector value as an int; a float as its pattern, NaN as 'NaN'."""
    if isinstance(v, str):
        return bits(v)[0]
    if v[0] == "fp":
        (s, _), (e, ew), (f, mw) = bits(v[1]), bits(v[2]), bits(v[3])
        return (s << (ew + mw)) | (e << mw) | f
    if v[0] == "_":
        name, e, sb = v[1], int(v[2]), int(v[3])
        m = sb - 1
        if name == "NaN":
            return "NaN"
        sign = 1 << (e + m) if name.startswith("-") else 0
        if name[1:] == "oo":
            return sign | (((1 << e) - 1) << m)
        if name[1:] == "zero":
            return sign
    raise ValueError(v)


def answers(out):
    """(check-sat answers, {name: value}) of a run."""
    sats, values = [], {}
    for item in parse_all(out):
        if isinstance(item, str):
            sats.append(item)
        elif item and isinstance(item[0], list):
            for pair in item:
                key = pair[0] if isinstance(pair[0], str) else " ".join(map(str, pair[0]))
                values[key] = value_of(pair[1])
    return sats, values


def canon(fmt, p):
    """NaN patterns are one value."""
    if fmt is None or p == "NaN":
        return p
    c, _, _ = fmt.decode(p)
    return "NaN" if c == "nan" else p


# ---- Conversions ----

class Conv:
    """One conversion: inputs, the term over an input, output sort."""

    def __init__(self, name, in_sort, inputs, term, out_fmt, out_sort, ref, guard=None):
        self.name, self.in_sort, self.inputs = name, in_sort, inputs
        self.term, self.out_fmt, self.out_sort = term, out_fmt, out_sort
        self.ref, self.guard = ref, guard


def to_bv_conv(fmt, w, signed):
    op = f"(_ fp.to_{'s' if signed else 'u'}bv {w})"

    def ref(mode, p):
        return to_bv_ref(fmt, p, mode, w, signed)

    def guard(mode, x):
        # The inputs with a defined result are one range of values.
        ok = [fmt.decode(p)[2] for p in range(1 << fmt.nbits) if ref(mode, p) is not None]
        if not ok:
            return "false"
        lo, hi = min(ok), max(ok)
        return (f"(and (fp.leq {fmt.literal(fmt.pattern_of(lo, 1 if lo == 0 else 0))} {x}) "
                f"(fp.leq {x} {fmt.literal(fmt.pattern_of(hi))}))")

    return Conv(f"{op[3:-1]} {fmt.e} {fmt.s}", fmt.sort(),
                [(fmt.literal(p), p) for p in range(1 << fmt.nbits)],
                lambda mode, x: f"({op} {mode} {x})", None, f"(_ BitVec {w})", ref, guard)


def conversions(fmt, targets):
    out = [to_bv_conv(fmt, w, s) for w in BV_WIDTHS for s in (True, False)]
    all_in = [(fmt.literal(p), p) for p in range(1 << fmt.nbits)]
    out.append(Conv(f"roundToIntegral {fmt.e} {fmt.s}", fmt.sort(), all_in,
                    lambda mode, x: f"(fp.roundToIntegral {mode} {x})", fmt, fmt.sort(),
                    lambda mode, p: round_to_integral_ref(fmt, p, mode)))
    for t in targets:
        out.append(Conv(f"to_fp {fmt.e} {fmt.s} -> {t.e} {t.s}", fmt.sort(), all_in,
                        lambda mode, x, t=t: f"((_ to_fp {t.e} {t.s}) {mode} {x})", t, t.sort(),
                        lambda mode, p, t=t: cast_ref(fmt, t, p, mode)))
    return out


def from_bv_convs(fmt):
    out = []
    for w in BV_WIDTHS:
        for op in ("to_fp", "to_fp_unsigned"):
            signed = op == "to_fp"
            ins = [(f"#b{v:0{w}b}", v - (1 << w) if signed and v >> (w - 1) else v)
                   for v in range(1 << w)]
            out.append(Conv(f"{op} bv{w} -> {fmt.e} {fmt.s}", f"(_ BitVec {w})", ins,
                            lambda mode, x, op=op: f"((_ {op} {fmt.e} {fmt.s}) {mode} {x})",
                            fmt, fmt.sort(),
                            lambda mode, n: fmt.round(Fraction(n), mode, 0)))
    return out


def from_real_conv(fmt):
    """Rational numerals only: the reader folds these, no engine sees them."""
    vals = sorted({Fraction(k, d) for k in range(-40, 41) for d in (1, 2, 3, 8, 10)})

    def lit(v):
        n = f"{abs(v.numerator)}.0"
        n = f"(- {n})" if v < 0 else n
        return n if v.denominator == 1 else f"(/ {n} {v.denominator}.0)"

    return Conv(f"to_fp real -> {fmt.e} {fmt.s}", None, [(lit(v), v) for v in vals],
                lambda mode, x: f"((_ to_fp {fmt.e} {fmt.s}) {mode} {x})", fmt, fmt.sort(),
                lambda mode, v: fmt.round(v, mode, 0))


# ---- Scripts ----

HEAD = "(set-option :produce-models true)\n(set-logic QF_BVFP)\n"


def point_script(conv):
    """Pinned inputs: every output under every mode."""
    lines = [HEAD]
    names = []
    for i, (lit, _) in enumerate(conv.inputs):
        lines.append(f"(declare-const x{i} {conv.in_sort})\n(assert (= x{i} {lit}))\n")
        for mode in MODES:
            lines.append(f"(declare-const r{i}{mode} {conv.out_sort})\n"
                         f"(assert (= r{i}{mode} {conv.term(mode, f'x{i}')}))\n")
            names.append(f"r{i}{mode}")
    lines.append("(check-sat)\n")
    for k in range(0, len(names), 256):
        lines.append(f"(get-value ({' '.join(names[k:k + 256])}))\n")
    return "".join(lines)


def fold_script(conv):
    """The constant terms, folded by the term layer."""
    lines = [HEAD, "(check-sat)\n"]
    terms = [conv.term(mode, lit) for lit, _ in conv.inputs for mode in MODES]
    for k in range(0, len(terms), 128):
        lines.append(f"(get-value ({' '.join(terms[k:k + 128])}))\n")
    return "".join(lines)


def out_literal(conv, c):
    if conv.out_fmt is None:
        w = int(conv.out_sort.split()[-1].rstrip(")"))
        return f"#b{c:0{w}b}"
    if c == "NaN":
        return f"(_ NaN {conv.out_fmt.e} {conv.out_fmt.s})"
    return conv.out_fmt.literal(c)


def symbolic_script(conv, queries, guarded):
    lines = [HEAD, f"(declare-const x {conv.in_sort})\n"]
    for mode, c in queries:
        lines.append("(push 1)\n")
        if guarded and conv.guard is not None:
            lines.append(f"(assert {conv.guard(mode, 'x')})\n")
        lines.append(f"(assert (= {conv.term(mode, 'x')} {out_literal(conv, c)}))\n"
                     "(check-sat)\n(pop 1)\n")
    return "".join(lines)


def run(cmd, script, tmpdir, tag):
    path = os.path.join(tmpdir, tag + ".smt2")
    with open(path, "w") as f:
        f.write(script)
    try:
        p = subprocess.run(cmd + [path], capture_output=True, text=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None, "timeout"
    err = p.stderr.strip()
    if p.returncode != 0 or "error" in p.stdout:
        return None, (err or p.stdout.strip()).splitlines()[-1][:160] if (err or p.stdout) else "?"
    return answers(p.stdout), None


def reproducer(conv, lit, mode, expect, got, who):
    return (f"; {conv.name} {mode} of {lit}: {who} gives {got}, expected {expect}\n"
            f"{HEAD}(declare-const x {conv.in_sort})\n(declare-const r {conv.out_sort})\n"
            f"(assert (= x {lit}))\n(assert (= r {conv.term(mode, 'x')}))\n"
            f"(check-sat)\n(get-value (r))\n")


def sweep_one(conv, driver, z3, tmpdir, symbolic):
    """Runs every engine on one conversion; (disagreements, refusals, checks)."""
    tag = conv.name.replace(" ", "_").replace(">", "").replace("-", "")
    bad, refused, oracle, checks = [], [], [], 0
    keyed = [(i, lit, p, mode) for i, (lit, p) in enumerate(conv.inputs) for mode in MODES]
    fmt = conv.out_fmt
    # The folded constants are the reference among our engines.
    res, err = run([driver], fold_script(conv), tmpdir, tag + "-fold")
    if err:
        return [f"{conv.name}: folding failed: {err}"], refused, oracle, 0
    fold = [canon(fmt, v) for v in res[1].values()]
    ours = {"fold": dict(zip([(i, mode) for i, _, _, mode in keyed], fold))}
    if conv.in_sort is not None:
        script = point_script(conv)
        for eng, opts in ENGINES.items():
            res, err = run([driver] + opts, script, tmpdir, f"{tag}-{eng}")
            if err:
                refused.append(f"{conv.name}: {eng}: {err}")
                continue
            if res[0] != ["sat"]:
                bad.append(f"{conv.name}: {eng} answers {res[0]} to the pinned inputs")
                continue
            ours[eng] = {(i, mode): canon(fmt, res[1][f"r{i}{mode}"]) for i, _, _, mode in keyed}
        theirs = None
        res, err = run(z3, script, tmpdir, tag + "-z3")
        if err:
            bad.append(f"{conv.name}: z3: {err}")
        else:
            theirs = {(i, mode): canon(fmt, res[1][f"r{i}{mode}"]) for i, _, _, mode in keyed}
    else:
        res, err = run(z3, fold_script(conv), tmpdir, tag + "-z3")
        theirs = None if err else dict(
            zip([(i, mode) for i, _, _, mode in keyed], [canon(fmt, v) for v in res[1].values()]))
    for i, lit, p, mode in keyed:
        ref = ours["fold"][(i, mode)]
        for eng, vals in ours.items():
            checks += 1
            if vals[(i, mode)] != ref:
                bad.append((conv, lit, mode, ref, vals[(i, mode)], eng))
        exact = conv.ref(mode, p)
        if exact is None:
            continue
        exact = canon(fmt, exact)
        checks += 1
        z3_value = theirs[(i, mode)] if theirs is not None else exact
        if ref != exact:
            bad.append((conv, lit, mode, exact, ref, "fold" if z3_value == exact else
                        f"fold (z3 {z3_value})"))
        elif z3_value != exact:
            oracle.append(f"{conv.name} {mode} {lit}: z3 {z3_value}, exact {exact}")
    if not symbolic or conv.in_sort is None or theirs is None:
        return bad, refused, oracle, checks
    # Symbolic: which outputs some input reaches. Limited to the inputs of
    # a defined result, the exact values say; over all inputs, our folding.
    rng = random.Random(conv.name)
    for guarded in (True, False) if conv.guard is not None else (True,):
        reach = {}
        for i, lit, p, mode in keyed:
            exact = conv.ref(mode, p)
            if exact is not None and guarded:
                reach.setdefault(mode, set()).add(canon(fmt, exact))
            elif not guarded or conv.guard is None:
                reach.setdefault(mode, set()).add(ours["fold"][(i, mode)])
        if fmt is None:
            w = int(conv.out_sort.split()[-1].rstrip(")"))
            space = list(range(1 << w))
        else:
            space = sorted({canon(fmt, p) for p in range(1 << fmt.nbits)}, key=str)
        queries = []
        for mode in MODES:
            cs = space if len(space) <= SYMBOLIC_LIMIT else rng.sample(space, SYMBOLIC_LIMIT)
            queries += [(mode, c) for c in cs]
        expect = ["sat" if c in reach.get(mode, ()) else "unsat" for mode, c in queries]
        script = symbolic_script(conv, queries, guarded)
        if guarded:
            res, err = run(z3, script, tmpdir, f"{tag}-sym-z3")
            if not err:
                for (mode, c), e, a in zip(queries, expect, res[0]):
                    if a != e:
                        oracle.append(f"{conv.name}: {a} to exists x: {mode} x = "
                                      f"{out_literal(conv, c)}, exact {e}")
        for eng in ("default", "eager", "eager-cnf", "lazy", "intervals"):
            res, err = run([driver] + ENGINES[eng], script, tmpdir,
                           f"{tag}-sym{int(guarded)}-{eng}")
            if err:
                continue  # listed by the point questions
            for (mode, c), e, a in zip(queries, expect, res[0]):
                checks += 1
                if a != e:
                    bad.append(f"{conv.name}: {eng} says {a} to exists x: {mode} x = "
                               f"{out_literal(conv, c)}{' (guarded)' if guarded else ''}, "
                               f"expected {e}")
    return bad, refused, oracle, checks


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("driver")
    ap.add_argument("--formats", help="E:S,... (default E 2..5, S 2..6)")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--cases", help="directory for reproducers")
    ap.add_argument("--only", help="run the conversions whose name contains this")
    ap.add_argument("--no-symbolic", action="store_true")
    args = ap.parse_args()
    z3 = shutil.which("z3")
    if z3 is None:
        print("z3 not found: skipped")
        return 0
    z3cmd = [z3, "-smt2"]
    if args.formats:
        fmts = [Fmt(*map(int, f.split(":"))) for f in args.formats.split(",")]
    else:
        # Significands of 2 bits (one stored bit) are below the term
        # manager's minimum width.
        fmts = [Fmt(e, s) for e in range(2, 6) for s in range(3, 7)]
    convs = []
    for f in fmts:
        # Targets: the neighbours in both widths and the corners.
        near = {(f.e + de, f.s + ds) for de, ds in ((1, 0), (-1, 0), (0, 1), (0, -1), (1, 2))}
        near |= {(2, 3), (5, 6), (3, 5)}
        targets = [Fmt(e, s) for e, s in sorted(near) if 2 <= e <= 5 and 2 <= s <= 6
                   and (e, s) != (f.e, f.s) and s > 2]
        convs += conversions(f, targets) + from_bv_convs(f) + [from_real_conv(f)]
    if args.only:
        convs = [c for c in convs if args.only in c.name]
    total_bad, total_checks, oracle_faults = 0, 0, []
    refusals = set()
    with tempfile.TemporaryDirectory() as tmp, cf.ThreadPoolExecutor(args.jobs) as pool:
        futs = {pool.submit(sweep_one, c, args.driver, z3cmd, tmp, not args.no_symbolic): c
                for c in convs}
        for fut in cf.as_completed(futs):
            bad, refused, oracle, checks = fut.result()
            oracle_faults += oracle
            total_checks += checks
            # "KIND ENGINE: MESSAGE", without the script's path and line.
            for r in refused:
                name, eng, msg = r.split(": ", 2)
                msg = msg.split(".smt2: ")[-1].split(" (line:")[0]
                refusals.add(f"{name.split()[0]} {eng}: {msg}")
            for b in bad:
                total_bad += 1
                if isinstance(b, str):
                    print("DIFFER", b, flush=True)
                    continue
                conv, lit, mode, expect, got, who = b
                print(f"DIFFER {conv.name} {mode} {lit}: {who} {got}, expected {expect}",
                      flush=True)
                if args.cases:
                    os.makedirs(args.cases, exist_ok=True)
                    name = f"{conv.name}-{mode}-{lit}-{who}".replace(" ", "_")
                    name = "".join(ch for ch in name if ch.isalnum() or ch in "_-")
                    with open(os.path.join(args.cases, name + ".smt2"), "w") as f:
                        f.write(reproducer(conv, lit, mode, expect, got, who))
    for o in sorted(oracle_faults):
        print("z3 differs from the exact value:", o)
    for r in sorted(refusals):
        print("refused:", r)
    print(f"{len(convs)} conversions, {total_checks} checks, {total_bad} disagreements, "
          f"{len(oracle_faults)} wrong answers of z3")
    return 1 if total_bad else 0


if __name__ == "__main__":
    sys.exit(main())
