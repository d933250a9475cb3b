#!/usr/bin/env python3
"""Writes scalable transition-system families, each instance twice and
independently: as a VMT file (annotated SMT-LIB 2) and as a Horn problem
(one invariant relation; initiation, consecution and the query).

  gen-vmt.py OUTDIR [--sizes N,N,...]
  gen-vmt.py OUTDIR --seeds A-B [--kinds lin,lin-mix,live,live-mix]

Each instance is a pair: NAME.vmt and NAME.smt2.

With --seeds, only the random systems of the differential campaign
(bench/ic3/campaign.py vmt) at seeds A to B, of the kinds given (all four
by default), named as the campaign names them (v90377-lin.vmt, with a Horn
file beside each safety one), listed in OUTDIR/MANIFEST as "file verdict"
lines: the verdict of the explicit search, or unknown.

Families: a counter to N (safe, and unsafe off by one), two synchronous
counters (x = y; unsafe: one resets a step early), a bounded buffer
(0 <= c <= N; unsafe: one push too many allowed), N processes of Fischer's
protocol over real clocks (mutual exclusion; unsafe: the waiting delay not
above the request delay). OUTDIR/MANIFEST lists "name verdict" lines, the
verdict known by construction.

Liveness families, VMT only (":live-property", violated by a run on which
the property is false infinitely often), listed in OUTDIR/LIVE-MANIFEST: a
counter that must reach its bound N and stays there (holds), N countdowns
x > 0 with x' = x - 1 from any start, over Int and over Real, that need a
ranking function (holds), and N processes of which the scheduler may starve
the last (violated by a lasso).

Parametric families (":param", frozen state variables; with the parameters
free each instance is violated): a token ring of N stations whose token
passes to station i only where the Boolean parameter e<i> enables it (safe,
the last station never holding the token, exactly when some e<i> is off), a
real bounded buffer whose push and pop guards are Boolean parameters (safe
exactly when both are on), and a real counter starting anywhere up to N
that grows by a real step p (safe exactly when p <= 0). OUTDIR/PARAMS lists
"name n region" lines: the number of parameters and the good region as a
Python expression over them; for each Boolean instance, NAME.fix-B.vmt is
the system with the parameters fixed to the bits of B (parameter i to bit
i).

Non-linear families, listed in OUTDIR/NL-MANIFEST as "name verdict kind"
lines (kind "poly": a Horn file is written too; "tran": VMT only, since
the Horn engines take no exp or sin): N reals squared each step from
[0, 1/2], which stay below 1/2 (holds; violated from 2, which passes N*N),
a bounded factor times a counter to N, which never exceeds the counter
(holds; violated when the factor may reach 2), a real halved by a divisor
variable equal to 2, which stays positive (holds) and drops below 1
(violated), exp(x) > 0 and exp(x) >= x + 1 along a counter (hold), exp(x)
passing N (violated), sin(x) <= 1 and a cosine above -1 along a counter
(hold; the cosine as the model's function cos), and sin(x) <= 1/2
(violated at x = 1).

Non-linear liveness families, listed in OUTDIR/NL-LIVE-MANIFEST: a real
that climbs to N and stays, so that its square eventually stays at N*N
(holds), and one that falls back to 0 from N (violated by a lasso).
"""
import os
import sys


class System:
    def __init__(self, name, known):
        self.name = name
        self.known = known
        self.vars = []  # (name, sort)
        self.inputs = []  # (name, sort)
        self.init = "true"
        self.trans = "true"
        self.prop = "true"
        self.live = False
        self.params = []  # (name, sort), also state variables

    def param(self, name, sort):
        self.params.append((name, sort))
        return self.var(name, sort)

    def var(self, name, sort):
        self.vars.append((name, sort))
        return name

    def inp(self, name, sort):
        self.inputs.append((name, sort))
        return name


def nx(v):
    return v + ".next"


def conj(parts):
    parts = list(parts)
    if not parts:
        return "true"
    return parts[0] if len(parts) == 1 else "(and " + " ".join(parts) + ")"


def disj(parts):
    parts = list(parts)
    if not parts:
        return "false"
    return parts[0] if len(parts) == 1 else "(or " + " ".join(parts) + ")"


def write_vmt(s, path):
    with open(path, "w") as f:
        f.write("; %s (%s by construction)\n" % (s.name, s.known))
        for v, sort in s.vars:
            f.write("(declare-fun %s () %s)\n(declare-fun %s () %s)\n" % (v, sort, nx(v), sort))
        for v, sort in s.inputs:
            f.write("(declare-fun %s () %s)\n" % (v, sort))
        for i, (v, sort) in enumerate(s.vars):
            f.write("(define-fun sv%d () %s (! %s :next %s))\n" % (i, sort, v, nx(v)))
        for i, (p, sort) in enumerate(s.params):
            f.write("(define-fun par%d () %s (! %s :param true))\n" % (i, sort, p))
        f.write("(define-fun init () Bool (! %s :init true))\n" % s.init)
        f.write("(define-fun trans () Bool (! %s :trans true))\n" % frozen_trans(s))
        kind = "live-property" if s.live else "invar-property"
        f.write("(define-fun prop () Bool (! %s :%s 0))\n" % (s.prop, kind))
        f.write("(assert true)\n")


def frozen_trans(s):
    return conj([s.trans] + ["(= %s %s)" % (nx(p), p) for p, _ in s.params])


def subst(text, mapping):
    # Tokens are separated by blanks and parentheses.
    out, tok = [], ""
    for ch in text + " ":
        if ch in " ()":
            if tok:
                out.append(mapping.get(tok, tok))
                tok = ""
            out.append(ch)
        else:
            tok += ch
    return "".join(out).rstrip()


def write_horn(s, path):
    cur = [v for v, _ in s.vars]
    sorts = [t for _, t in s.vars]
    # Bound variables of their own, so that the clauses do not reuse the
    # VMT names.
    c = {v: "c_" + v for v in cur}
    n = {nx(v): "n_" + v for v in cur}
    ins = {v: "i_" + v for v, _ in s.inputs}
    both = dict(c)
    both.update(n)
    both.update(ins)
    cur_decl = " ".join("(%s %s)" % (c[v], t) for v, t in zip(cur, sorts))
    next_decl = " ".join("(%s %s)" % (n[nx(v)], t) for v, t in zip(cur, sorts))
    in_decl = " ".join("(%s %s)" % (ins[v], t) for v, t in s.inputs)
    inv_c = "(inv %s)" % " ".join(c[v] for v in cur)
    inv_n = "(inv %s)" % " ".join(n[nx(v)] for v in cur)
    with open(path, "w") as f:
        f.write("; %s (%s by construction)\n(set-logic HORN)\n" % (s.name, s.known))
        f.write("(declare-fun inv (%s) Bool)\n" % " ".join(sorts))
        f.write("(assert (forall (%s) (=> %s %s)))\n" % (cur_decl, subst(s.init, c), inv_c))
        f.write("(assert (forall (%s %s %s) (=> (and %s %s) %s)))\n"
                % (cur_decl, next_decl, in_decl, inv_c, subst(frozen_trans(s), both), inv_n))
        f.write("(assert (forall (%s) (=> (and %s (not %s)) false)))\n"
                % (cur_decl, inv_c, subst(s.prop, c)))
        f.write("(check-sat)\n")


def counter(n, safe):
    s = System("counter-%s-%d" % ("safe" if safe else "unsafe", n), "holds" if safe else "violated")
    x = s.var("x", "Int")
    s.init = "(= %s 0)" % x
    s.trans = "(ite (< %s %d) (= %s (+ %s 1)) (= %s 0))" % (x, n, nx(x), x, nx(x))
    s.prop = "(<= %s %d)" % (x, n if safe else n - 1)
    return s


def two_counters(n, safe):
    s = System("twocount-%s-%d" % ("safe" if safe else "unsafe", n),
               "holds" if safe else "violated")
    x, y = s.var("x", "Int"), s.var("y", "Int")
    ylim = n if safe else n - 1
    s.init = "(and (= %s 0) (= %s 0))" % (x, y)
    s.trans = ("(and (ite (< %s %d) (= %s (+ %s 1)) (= %s 0)) (ite (< %s %d) (= %s (+ %s 1)) (= %s 0)))"
               % (x, n, nx(x), x, nx(x), y, ylim, nx(y), y, nx(y)))
    s.prop = "(= %s %s)" % (x, y)
    return s


def buffer(n, safe):
    s = System("buffer-%s-%d" % ("safe" if safe else "unsafe", n), "holds" if safe else "violated")
    c = s.var("c", "Int")
    push, pop = s.inp("put", "Bool"), s.inp("take", "Bool")
    limit = n if safe else n + 1
    s.init = "(= %s 0)" % c
    s.trans = ("(ite (and %s (< %s %d)) (= %s (+ %s 1)) (ite (and %s (> %s 0)) (= %s (- %s 1)) (= %s %s)))"
               % (push, c, limit, nx(c), c, pop, c, nx(c), c, nx(c), c))
    s.prop = "(and (<= 0 %s) (<= %s %d))" % (c, c, n)
    return s


def fischer(n, safe):
    s = System("fischer-%s-%d" % ("safe" if safe else "unsafe", n), "holds" if safe else "violated")
    a, b = (1, 2) if safe else (2, 1)
    ident = s.var("id", "Real")
    hi = [s.var("h%d" % i, "Bool") for i in range(1, n + 1)]
    lo = [s.var("l%d" % i, "Bool") for i in range(1, n + 1)]
    clk = [s.var("x%d" % i, "Real") for i in range(1, n + 1)]
    delta = s.inp("delta", "Real")

    def at(i, loc, nxt=False):
        h, l = (nx(hi[i]), nx(lo[i])) if nxt else (hi[i], lo[i])
        return "(and %s %s)" % (h if loc >= 2 else "(not %s)" % h, l if loc % 2 else "(not %s)" % l)

    def same_loc(i):
        return "(and (= %s %s) (= %s %s))" % (nx(hi[i]), hi[i], nx(lo[i]), lo[i])

    s.init = conj(["(= %s 0)" % ident] + ["(and (not %s) (not %s) (= %s 0))" % (hi[i], lo[i], clk[i])
                                          for i in range(n)])
    # Time passes for everyone; a process that requests may not stay past a.
    elapse = conj(["(>= %s 0)" % delta, "(= %s %s)" % (nx(ident), ident)] +
                  ["(and %s (= %s (+ %s %s)) (=> %s (<= (+ %s %s) %d)))"
                   % (same_loc(i), nx(clk[i]), clk[i], delta, at(i, 1), clk[i], delta, a)
                   for i in range(n)])
    steps = [elapse]
    for i in range(n):
        others = conj(["(and %s (= %s %s))" % (same_loc(j), nx(clk[j]), clk[j])
                       for j in range(n) if j != i])
        me = i + 1
        moves = [
            "(and %s (= %s 0) %s (= %s 0) (= %s %s))"
            % (at(i, 0), ident, at(i, 1, True), nx(clk[i]), nx(ident), ident),
            "(and %s (<= %s %d) %s (= %s 0) (= %s %d))"
            % (at(i, 1), clk[i], a, at(i, 2, True), nx(clk[i]), nx(ident), me),
            "(and %s (> %s %d) (= %s %d) %s (= %s %s) (= %s %s))"
            % (at(i, 2), clk[i], b, ident, me, at(i, 3, True), nx(clk[i]), clk[i], nx(ident), ident),
            "(and %s (> %s %d) (not (= %s %d)) %s (= %s 0) (= %s %s))"
            % (at(i, 2), clk[i], b, ident, me, at(i, 0, True), nx(clk[i]), nx(ident), ident),
            "(and %s %s (= %s %s) (= %s 0))"
            % (at(i, 3), at(i, 0, True), nx(clk[i]), clk[i], nx(ident)),
        ]
        steps.append("(and %s %s)" % (disj(moves), others))
    s.trans = disj(steps)
    s.prop = conj(["(not (and %s %s))" % (at(i, 3), at(j, 3)) for i in range(n) for j in range(i + 1, n)])
    return s


def live_counter(n):
    s = System("live-counter-%d" % n, "holds")
    s.live = True
    x = s.var("x", "Int")
    s.init = "(= %s 0)" % x
    s.trans = "(= %s (ite (< %s %d) (+ %s 1) %s))" % (nx(x), x, n, x, x)
    s.prop = "(= %s %d)" % (x, n)
    return s


def live_countdown(n, sort):
    s = System("live-countdown-%s-%d" % (sort.lower(), n), "holds")
    s.live = True
    xs = [s.var("x%d" % i, sort) for i in range(n)]
    zero = "0.0" if sort == "Real" else "0"
    one = "1.0" if sort == "Real" else "1"
    s.trans = conj("(= %s (ite (> %s %s) (- %s %s) %s))" % (nx(x), x, zero, x, one, x) for x in xs)
    s.prop = conj("(<= %s %s)" % (x, zero) for x in xs)
    return s


def live_starving(n):
    s = System("live-starving-%d" % n, "violated")
    s.live = True
    turn = s.var("turn", "Int")
    s.init = "(= %s 0)" % turn
    s.trans = "(and (<= 0 %s) (< %s %d))" % (nx(turn), nx(turn), n)
    s.prop = "(= %s %d)" % (turn, n - 1)
    return s


def token_ring(n):
    s = System("ring-param-%d" % n, "violated")
    t = [s.var("t%d" % i, "Bool") for i in range(n)]
    e = [None] + [s.param("e%d" % i, "Bool") for i in range(1, n)]
    s.init = conj([t[0]] + ["(not %s)" % v for v in t[1:]])
    steps = ["(= %s (and %s (not %s)))" % (nx(t[0]), t[0], e[1])]
    for i in range(1, n):
        stay = "(and %s (not %s))" % (t[i], e[i + 1]) if i + 1 < n else t[i]
        steps.append("(= %s (or (and %s %s) %s))" % (nx(t[i]), t[i - 1], e[i], stay))
    s.trans = conj(steps)
    s.prop = "(not %s)" % t[n - 1]
    return s, "not (%s)" % " and ".join(e[1:])


def param_buffer(n):
    s = System("buffer-param-%d" % n, "violated")
    c = s.var("c", "Real")
    push, pop = s.inp("put", "Bool"), s.inp("take", "Bool")
    gp, gt = s.param("gp", "Bool"), s.param("gt", "Bool")
    s.init = "(= %s 0)" % c
    s.trans = ("(ite (and %s (or (not %s) (< %s %d))) (= %s (+ %s 1)) "
               "(ite (and %s (or (not %s) (> %s 0))) (= %s (- %s 1)) (= %s %s)))"
               % (push, gp, c, n, nx(c), c, pop, gt, c, nx(c), c, nx(c), c))
    s.prop = "(and (<= 0 %s) (<= %s %d))" % (c, c, n)
    return s, "gp and gt"


def real_step(n):
    s = System("step-param-%d" % n, "violated")
    x = s.var("x", "Real")
    p = s.param("p", "Real")
    s.init = "(and (<= 0 %s) (<= %s %d))" % (x, x, n)
    s.trans = "(= %s (+ %s %s))" % (nx(x), x, p)
    s.prop = "(<= %s %d)" % (x, n)
    return s, "p <= 0"


def squares(n, safe):
    s = System("square-%s-%d" % ("safe" if safe else "unsafe", n), "holds" if safe else "violated")
    xs = [s.var("x%d" % i, "Real") for i in range(n)]
    if safe:
        s.init = conj("(and (<= 0.0 %s) (<= %s 0.5))" % (x, x) for x in xs)
        s.prop = conj("(<= %s 0.5)" % x for x in xs)
    else:
        s.init = conj("(= %s 2.0)" % x for x in xs)
        s.prop = conj("(<= %s %d.0)" % (x, n * n) for x in xs)
    s.trans = conj("(= %s (* %s %s))" % (nx(x), x, x) for x in xs)
    return s


def scaled_counter(n, safe):
    s = System("scaled-%s-%d" % ("safe" if safe else "unsafe", n), "holds" if safe else "violated")
    y, b, z = s.var("y", "Real"), s.var("b", "Real"), s.var("z", "Real")
    top = "1.0" if safe else "2.0"
    s.init = "(and (= %s 0.0) (= %s 0.0) (<= 0.0 %s) (<= %s %s))" % (y, z, b, b, top)
    s.trans = ("(and (= %s (ite (< %s %d.0) (+ %s 1.0) 0.0)) (<= 0.0 %s) (<= %s %s) (= %s (* %s %s)))"
               % (nx(y), y, n, y, nx(b), nx(b), top, nx(z), nx(b), nx(y)))
    s.prop = "(<= %s %s)" % (z, y)
    return s


def halving(n, safe):
    s = System("halving-%s-%d" % ("safe" if safe else "unsafe", n), "holds" if safe else "violated")
    x, d = s.var("x", "Real"), s.var("d", "Real")
    s.init = "(and (= %s %d.0) (= %s 2.0))" % (x, n, d)
    s.trans = "(and (= %s (/ %s %s)) (= %s %s))" % (nx(x), x, d, nx(d), d)
    s.prop = "(> %s 0.0)" % x if safe else "(>= %s 1.0)" % x
    return s


def counted(name, known, n, prop):
    s = System("%s-%d" % (name, n), known)
    x = s.var("x", "Real")
    s.init = "(= %s 0.0)" % x
    s.trans = "(= %s (ite (< %s %d.0) (+ %s 1.0) 0.0))" % (nx(x), x, n, x)
    s.prop = prop % {"x": x, "n": n}
    return s


def nonlinear(sizes):
    polys, trans = [], []
    for n in sizes:
        for safe in (True, False):
            polys += [squares(n, safe), scaled_counter(n, safe), halving(n, safe)]
        trans += [counted("exp-pos", "holds", n, "(> (exp %(x)s) 0.0)"),
                  counted("exp-tangent", "holds", n, "(>= (exp %(x)s) (+ %(x)s 1.0))"),
                  counted("exp-bound", "violated", n, "(<= (exp %(x)s) %(n)d.0)"),
                  counted("sin-bound", "holds", n, "(<= (sin %(x)s) 1.0)"),
                  counted("cos-bound", "holds", n, "(>= (cos %(x)s) (- 1.0))"),
                  counted("sin-half", "violated", n, "(<= (sin %(x)s) 0.5)")]
    return polys, trans


def live_square(n, stays):
    s = System("live-square-%s-%d" % ("stay" if stays else "fall", n),
               "holds" if stays else "violated")
    s.live = True
    x = s.var("x", "Real")
    s.init = "(= %s 0.0)" % x
    s.trans = "(= %s (ite (<= %d.0 %s) %s (+ %s 1.0)))" % (nx(x), n, x, x if stays else "0.0", x)
    s.prop = "(<= %d.0 (* %s %s))" % (n * n, x, x)
    return s


def write_vmt_with_cos(s, path):
    write_vmt(s, path)
    if "(cos " not in s.prop:
        return
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(text.replace("\n", "\n(declare-fun cos (Real) Real)\n", 1))


def fixed(s, bits):
    f = System("%s.fix-%d" % (s.name, bits), "")
    f.vars, f.inputs, f.trans, f.prop = s.vars, s.inputs, frozen_trans(s), s.prop
    values = ["%s" % p if (bits >> i) & 1 else "(not %s)" % p for i, (p, _) in enumerate(s.params)]
    f.init = conj([s.init] + values)
    return f


# The random systems of the differential campaign (bench/ic3/campaign.py
# vmt) by the name of their kind in the files it writes.
CAMPAIGN_KINDS = {"lin": 1, "live": 2, "lin-mix": 4, "live-mix": 5}


def campaign_files(out, seeds, kinds):
    """Writes the campaign's files of the seeds and kinds through the
    campaign's own generator, so that each is the file it ran (the mixed
    kinds are seeded otherwise than the plain ones), and lists them in
    OUTDIR/MANIFEST as "file verdict" lines (the explicit search's verdict,
    unknown where it does not decide)."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ic3"))
    import campaign

    class Place:
        @staticmethod
        def path(name):
            return os.path.join(out, name)

    lo, _, hi = seeds.partition("-")
    with open(os.path.join(out, "MANIFEST"), "w") as m:
        for seed in range(int(lo), int(hi or lo) + 1):
            for kind in kinds:
                for vmt, known, _, _ in campaign.vmt_instance(Place, None, seed,
                                                              CAMPAIGN_KINDS[kind]):
                    m.write("%s %s\n" % (os.path.basename(vmt), known or "unknown"))


def main():
    # An option where the output directory goes is a request for help, not
    # a directory to fill.
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    out = sys.argv[1]
    if len(sys.argv) > 3 and sys.argv[2] == "--seeds":
        kinds = ["lin", "lin-mix", "live", "live-mix"]
        if len(sys.argv) > 5 and sys.argv[4] == "--kinds":
            kinds = sys.argv[5].split(",")
        if any(k not in CAMPAIGN_KINDS for k in kinds):
            sys.exit("gen-vmt.py: kinds are " + ", ".join(CAMPAIGN_KINDS))
        os.makedirs(out, exist_ok=True)
        campaign_files(out, sys.argv[3], kinds)
        return
    sizes = [4, 8, 16, 32]
    if len(sys.argv) > 3 and sys.argv[2] == "--sizes":
        sizes = [int(x) for x in sys.argv[3].split(",")]
    os.makedirs(out, exist_ok=True)
    systems = []
    for n in sizes:
        for safe in (True, False):
            systems += [counter(n, safe), two_counters(n, safe), buffer(n, safe)]
    for n in (2, 3, 4):
        for safe in (True, False):
            systems.append(fischer(n, safe))
    params = [token_ring(n) for n in sorted(set([3, 5] + [min(n, 9) for n in sizes]))]
    params += [param_buffer(n) for n in sizes] + [real_step(n) for n in sizes]
    systems += [p for p, _ in params]
    with open(os.path.join(out, "MANIFEST"), "w") as m:
        for s in systems:
            write_vmt(s, os.path.join(out, s.name + ".vmt"))
            write_horn(s, os.path.join(out, s.name + ".smt2"))
            m.write("%s %s\n" % (s.name, s.known))
    live = []
    for n in sizes:
        live += [live_counter(n), live_countdown(max(1, n // 4), "Int"),
                 live_countdown(max(1, n // 4), "Real"), live_starving(n)]
    with open(os.path.join(out, "LIVE-MANIFEST"), "w") as m:
        for s in live:
            write_vmt(s, os.path.join(out, s.name + ".vmt"))
            m.write("%s %s\n" % (s.name, s.known))
    polys, trans = nonlinear(sizes)
    with open(os.path.join(out, "NL-MANIFEST"), "w") as m:
        for s in polys:
            write_vmt(s, os.path.join(out, s.name + ".vmt"))
            write_horn(s, os.path.join(out, s.name + ".smt2"))
            m.write("%s %s poly\n" % (s.name, s.known))
        for s in trans:
            write_vmt_with_cos(s, os.path.join(out, s.name + ".vmt"))
            m.write("%s %s tran\n" % (s.name, s.known))
    with open(os.path.join(out, "NL-LIVE-MANIFEST"), "w") as m:
        for n in sizes:
            for stays in (True, False):
                s = live_square(n, stays)
                write_vmt(s, os.path.join(out, s.name + ".vmt"))
                m.write("%s %s\n" % (s.name, s.known))
    with open(os.path.join(out, "PARAMS"), "w") as m:
        for s, region in params:
            m.write("%s %d %s\n" % (s.name, len(s.params), region))
            if all(sort == "Bool" for _, sort in s.params):
                for bits in range(1 << len(s.params)):
                    write_vmt(fixed(s, bits), os.path.join(out, "%s.fix-%d.vmt" % (s.name, bits)))


if __name__ == "__main__":
    main()
