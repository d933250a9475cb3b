#!/usr/bin/env python3
"""Differential campaign over the Boolean IC3 engines, the SMT IC3 engines
and the SAT core, at chosen seeds. Not part of the test suite: it runs
thousands of solver calls and needs outside oracles.

  bench/ic3/campaign.py aig|vmt|cnf --seeds A-B [--jobs 3] [--timeout 20]
                        [--build DIR] [--keep DIR] [--engines E,F]

aig: for each seed four random circuits (safety and justice, small and
  big; open initial values, invariant constraints, fairness and counters
  for deep runs at times), each also in the binary form, whose verdicts an
  explicit-state search computes; a circuit with several properties, each
  proved by its index; the same safety property as the one output of the
  old form; and one circuit of the generated families (gen-aig.py, verdict
  known by construction). Every engine runs with the default options and
  the main variants (-simpl levels, SAT sweeping, temporal decomposition,
  the CNF conversion, full traces, each engine's own options; for ic3 the
  generalisation options; for justice the liveness encodings). Every
  witness goes through aig-check --check, every certificate script to z3
  when it is installed; the bounded model checker's trace must be a
  shortest one; engines must agree where the search gives no verdict.
  Two wide circuits per seed as well (a counter of 4 to 7 bits for runs
  up to 127 steps deep, constraints over the inputs and the state, the
  false constraint at times, up to four justice and three fairness
  literals, extra properties), run with each engine's defaults and full
  simplification; --wide-only runs these alone.
vmt: for each seed a random Boolean circuit as VMT (aag2vmt.py), a random
  system over integers or reals (Boolean state variables, bounded integer
  inputs and fractions at times) as VMT and as a Horn problem written
  independently, a liveness version of the latter, and a random circuit
  given as AIGER to the SMT engine's own encoding. Safety files run modes
  0, 1, 4, 5, 6, implicit abstraction, k-induction over the abstraction,
  and mode 0 on the Horn file and on our own Horn translation; z3's Horn
  engine judges the Horn file and every --cert script. Liveness files run
  live.mode 1 and 2 and BMC's lasso search; a liveness circuit also runs
  implicit abstraction under k-liveness paired with the lasso search (which
  alone refutes). A mixed-arithmetic system of
  each kind as well (difference and equality guards, conditional summands,
  fractional coefficients, a property of two comparisons), and a polynomial
  one (integers, products of two variables or of a variable and an input,
  each update saturated to [-c, c]), run by the engines that take
  non-linear models: mode 1 (also on both Horn files), BMC and k-induction
  for safety, mode 1 under both liveness modes and the lasso search for
  liveness. --kinds picks some of these files only. Verdicts come from an
  explicit-state search where the reachable states are few; modes must
  agree with each other and with z3 (needs z3).
cnf: for each seed random k-SAT, mixed clause lengths (tautologies,
  repeated literals, empty clauses, unused variables at times), XOR chains
  the structured families of gen-struct.py, and two carelessly written
  problems (clause copies, tautologies, variables spread over indices up to
  a million, clauses split over lines); cdclsat-dimacs under its
  option variants (and --proof, whose refutations the driver checks by
  resolution) against cadical and picosat; every model is checked here
  against the clauses (needs cadical).

SIGTERM or ^C stops a campaign with the summary of what ran. Timeouts are
listed, not counted as findings; a timeout on a question another engine
answered within a second is listed as "slow" (and kept with --keep).

Every disagreement, invalid witness, crash or refusal is printed as a
"FINDING" line with the command; --keep copies the instances there. Exit
status: 0 without findings, 1 with some, 77 when a needed oracle is absent.
"""
import argparse
import concurrent.futures as cf
import fractions
import importlib.util
import itertools
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BENCH = os.path.dirname(HERE)


def load(path, name):
    spec = importlib.util.spec_from_file_location(name, path)
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod


class Campaign:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.runs = 0
        self.findings = []
        self.stats = {}
        self.verdicts = {}  # file -> verdict -> runs
        self.timeouts = []
        self.fastest = {}  # file -> seconds of its fastest verdict
        self.hung = []  # (file, command) of the runs that timed out
        self.stopping = False
        self.work = tempfile.mkdtemp(prefix="campaign-")

    def run(self, cmd, timeout=None):
        """(status, stdout, stderr, seconds); status None on a timeout (or
        once the campaign is stopping)."""
        if self.stopping:
            return None, "", "", 0.0
        start = time.time()
        try:
            p = subprocess.run(cmd, capture_output=True, text=True,
                               timeout=timeout or self.args.timeout)
            res = (p.returncode, p.stdout, p.stderr)
            if self.stopping:
                # A signal to the whole group may have reached the run too.
                return None, "", "", 0.0
        except subprocess.TimeoutExpired:
            res = (None, "", "")
            with self.lock:
                self.timeouts.append(" ".join(cmd))
        with self.lock:
            self.runs += 1
            if self.runs % 2000 == 0:
                print("... %d runs, %d findings" % (self.runs, len(self.findings)), flush=True)
        return res + (time.time() - start,)

    def task(self, fn):
        """fn, skipped once the campaign is stopping."""
        return lambda x: None if self.stopping else fn(x)

    def count(self, key):
        with self.lock:
            self.stats[key] = self.stats.get(key, 0) + 1

    def finding(self, what, cmd, files=()):
        line = "FINDING %s: %s" % (what, " ".join(cmd))
        with self.lock:
            self.findings.append(line)
            print(line, flush=True)
            if self.args.keep:
                os.makedirs(self.args.keep, exist_ok=True)
                for f in files:
                    if os.path.exists(f):
                        shutil.copy(f, self.args.keep)

    def answered(self, key, seconds):
        with self.lock:
            self.fastest[key] = min(seconds, self.fastest.get(key, seconds))

    def hang(self, key, cmd):
        with self.lock:
            self.hung.append((key, " ".join(cmd)))

    def path(self, name):
        return os.path.join(self.work, name)


# ---------------------------------------------------------------- AIGER

class Circ:
    """A circuit: literals as in AIGER (2 * var + sign)."""

    def __init__(self):
        self.nvars = 0
        self.inputs, self.latches, self.ands = [], [], []
        self.bad, self.constraints, self.justice, self.fairness = [], [], [], []

    def var(self):
        self.nvars += 1
        return 2 * self.nvars

    def text(self):
        head = "aag %d %d %d 0 %d %d %d %d %d" % (
            self.nvars, len(self.inputs), len(self.latches), len(self.ands), len(self.bad),
            len(self.constraints), len(self.justice), len(self.fairness))
        out = [head] + [str(i) for i in self.inputs]
        for l, n, r in self.latches:
            out.append("%d %d" % (l, n) if r == 0 else "%d %d %d" % (l, n, r))
        out += [str(b) for b in self.bad + self.constraints]
        out += [str(len(j)) for j in self.justice]
        out += [str(x) for j in self.justice for x in j]
        out += [str(f) for f in self.fairness]
        out += ["%d %d %d" % g for g in self.ands]
        return "\n".join(out) + "\n"

    def binary(self):
        """The binary form; the variables are already in its order (inputs,
        latches, then gates defined after their inputs)."""
        head = "aig %d %d %d 0 %d %d %d %d %d\n" % (
            self.nvars, len(self.inputs), len(self.latches), len(self.ands), len(self.bad),
            len(self.constraints), len(self.justice), len(self.fairness))
        lines = ["%d" % n if r == 0 else "%d %d" % (n, r) for _, n, r in self.latches]
        lines += [str(b) for b in self.bad + self.constraints]
        lines += [str(len(j)) for j in self.justice]
        lines += [str(x) for j in self.justice for x in j] + [str(f) for f in self.fairness]
        out = bytearray((head + "".join(l + "\n" for l in lines)).encode())
        for g, a, b in self.ands:
            a, b = max(a, b), min(a, b)
            for delta in (g - a, a - b):
                while delta >= 0x80:
                    out.append(delta & 0x7F | 0x80)
                    delta >>= 7
                out.append(delta)
        return bytes(out)


def random_circuit(rng, justice, state_bad=False, big=False, extra=0, wide=False):
    """A random circuit with one safety or justice property (and extra more
    of either kind); with state_bad the bad state reads no input (the SMT
    engines want a property over the state). wide asks for what the plain
    shape rarely has: a wide counter (deep runs), several constraints
    (some over inputs only), several justice and fairness literals."""
    c = Circ()
    ni, nl = (rng.randint(2, 5), rng.randint(10, 24)) if big else (rng.randint(1, 3),
                                                                   rng.randint(2, 8))
    if wide:
        ni, nl = rng.randint(2, 4), rng.randint(6, 14)
    ins = [c.var() for _ in range(ni)]
    c.inputs = ins
    lats = [c.var() for _ in range(nl)]
    pool = ins + lats
    for _ in range(rng.randint(nl, 4 * nl + 4)):
        a, b = rng.sample(pool, 2)
        g = c.var()
        c.ands.append((g, a ^ rng.randint(0, 1), b ^ rng.randint(0, 1)))
        pool.append(g)
    # Counter-like structure makes deeper runs: some latches toggle on a
    # carry of the previous ones.
    # A counter over the first latches, stepped by an input, that the bad
    # state or the justice literals may ask for a value of: deep runs.
    width = rng.randint(2, min(5, nl)) if rng.random() < 0.4 else 0
    if wide:
        width = rng.randint(4, min(7, nl))
    carry = ins[0]
    for i, l in enumerate(lats):
        kind = rng.random()
        if i < width:
            x, y, nxt = c.var(), c.var(), c.var()
            c.ands.append((x, l, carry ^ 1))
            c.ands.append((y, l ^ 1, carry))
            c.ands.append((nxt, x ^ 1, y ^ 1))
            nxt ^= 1
            g = c.var()
            c.ands.append((g, carry, l))
            carry = g
        elif kind < 0.3 and i > 0:
            g = c.var()
            c.ands.append((g, lats[i - 1], rng.choice(pool) ^ rng.randint(0, 1)))
            x, y = c.var(), c.var()
            c.ands.append((x, l, g ^ 1))
            c.ands.append((y, l ^ 1, g))
            nxt = (c.var())
            c.ands.append((nxt, x ^ 1, y ^ 1))
            nxt ^= 1
        else:
            nxt = rng.choice(pool) ^ rng.randint(0, 1)
        r = rng.random()
        reset = 0 if r < 0.7 or i < width else 1 if r < 0.85 else l
        c.latches.append((l, nxt, reset))
    nodes = pool[ni:]
    if state_bad:
        free = {l // 2 for l in lats}
        for g, a, b in c.ands:
            if a // 2 in free and b // 2 in free:
                free.add(g // 2)
        nodes = [x for x in nodes if x // 2 in free]

    def pick(k):
        lits = [rng.choice(nodes) ^ rng.randint(0, 1) for _ in range(k)]
        if width and rng.random() < 0.7:
            value = rng.randrange(1, 1 << width)
            lits = [l ^ (1 - ((value >> i) & 1)) for i, l in enumerate(lats[:width])] + lits[1:]
        out = lits[0]
        for x in lits[1:]:
            g = c.var()
            c.ands.append((g, out, x))
            out = g
        return out

    if rng.random() < 0.2:
        c.constraints.append(pick(1) | 0)
    if wide:
        # Constraints of the inputs alone and of the state; at times the
        # false one, which leaves no run at all.
        for _ in range(rng.randint(0, 2)):
            a, b = rng.sample(ins, 2)
            g = c.var()
            c.ands.append((g, a ^ rng.randint(0, 1), b ^ rng.randint(0, 1)))
            c.constraints.append(g ^ 1)
        for _ in range(rng.randint(0, 2)):
            c.constraints.append(pick(1) ^ 1)
        if rng.random() < 0.05:
            c.constraints.append(0)
    if justice:
        njust, nfair = (rng.randint(1, 4), rng.randint(0, 3)) if wide else (rng.randint(1, 2), 0)
        c.justice.append([pick(rng.randint(1, 2)) for _ in range(njust)])
        if rng.random() < 0.3 and not wide:
            c.fairness.append(pick(1))
        c.fairness += [pick(1) for _ in range(nfair)]
    else:
        c.bad.append(pick(rng.randint(1, 3)))
    for _ in range(extra):
        if rng.random() < 0.5:
            c.bad.append(pick(rng.randint(1, 3)))
        else:
            c.justice.append([pick(rng.randint(1, 2)) for _ in range(rng.randint(1, 2))])
    return c


def aig_explicit(c, limit=8000, prop=0):
    """("holds" | "violated", depth) by explicit-state search; depth is the
    index of the last step of a shortest safety counterexample. (None, None)
    past limit states."""
    lat = [l for l, _, _ in c.latches]
    ins = c.inputs
    gates = c.ands

    def step(state, inp):
        val = {0: 0}
        for l, b in zip(lat, state):
            val[l // 2] = b
        for i, b in zip(ins, inp):
            val[i // 2] = b
        for g, x, y in gates:
            val[g // 2] = (val[x // 2] ^ (x & 1)) & (val[y // 2] ^ (y & 1))
        return val

    lit = lambda val, x: val[x // 2] ^ (x & 1)
    choices = [(0, 1) if r == l else (r,) for l, _, r in c.latches]
    inits = list(itertools.product(*choices))
    if len(inits) > limit:
        return None, None
    inputs = list(itertools.product((0, 1), repeat=len(ins)))
    edges = {}

    def succ(s):
        if s not in edges:
            out = []
            for i in inputs:
                val = step(s, i)
                if all(lit(val, k) for k in c.constraints):
                    out.append((val, tuple(lit(val, n) for _, n, _ in c.latches)))
            edges[s] = out
        return edges[s]

    if prop < len(c.bad):
        frontier, seen, depth = list(dict.fromkeys(inits)), set(inits), 0
        while frontier:
            nxt = []
            for s in frontier:
                for val, t in succ(s):
                    if lit(val, c.bad[prop]):
                        return "violated", depth
                    if t not in seen:
                        seen.add(t)
                        nxt.append(t)
            if len(seen) > limit:
                return None, None
            frontier, depth = nxt, depth + 1
        return "holds", None
    lits = c.justice[prop - len(c.bad)] + c.fairness
    seen, stack = set(inits), list(inits)
    while stack:
        s = stack.pop()
        for _, t in succ(s):
            if t not in seen:
                seen.add(t)
                stack.append(t)
        if len(seen) > limit:
            return None, None
    graph = {s: [(t, frozenset(k for k, l in enumerate(lits) if lit(val, l)))
                 for val, t in succ(s)] for s in seen}
    return ("violated" if fair_cycle(graph, len(lits)) else "holds"), None


def fair_cycle(graph, nlits):
    """Whether a cycle of the graph (state -> [(state, labels)]) has every
    label 0 .. nlits - 1 on one of its edges: some strongly connected
    component's internal edges carry them all."""
    index, low, onstack, stack, comp, counter = {}, {}, set(), [], {}, [0]

    def strong(v):
        work = [(v, iter(graph[v]))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        onstack.add(v)
        while work:
            u, it = work[-1]
            advanced = False
            for w, _ in it:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    onstack.add(w)
                    work.append((w, iter(graph[w])))
                    advanced = True
                    break
                if w in onstack:
                    low[u] = min(low[u], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[u])
            if low[u] == index[u]:
                while True:
                    w = stack.pop()
                    onstack.discard(w)
                    comp[w] = u
                    if w == u:
                        break

    for v in graph:
        if v not in index:
            strong(v)
    labels = {}
    for s, out in graph.items():
        for t, lab in out:
            if comp[s] == comp[t]:
                labels.setdefault(comp[s], set()).update(lab)
    return any(len(l) == nlits for l in labels.values())


SAFETY = ["ic3", "aic3", "ind", "avy", "itp", "itps", "dar", "bmc"]
JUSTICE = ["ic3", "aic3", "bmc", "ind", "l2s-ic3", "l2s-ind", "l2s-aic3", "l2s-itp", "l2s-dar",
           "l2s-itps", "l2s-avy"]
# Engines whose proofs carry no invariant to check.
NO_INVARIANT = {"ind", "itp", "dar", "itps"} | {e for e in JUSTICE if e.startswith("l2s-")}
COMMON_VARIANTS = [[], ["-simpl=1"], ["-simpl=2"], ["-simpl=3"], ["-simpl-td=3"],
                   ["-simpl-td-min=2"], ["-cnf-algo=1"], ["-full-cex=1"],
                   ["-simpl=2", "-simpl-ve-sat=1"], ["-simpl=3", "-simpl-ve-sat=2"],
                   ["-simpl-td=4", "-simpl-td-factor=100"]]
# Options of one engine.
ENGINE_VARIANTS = {
    "bmc": [["-bmc-incr-unroll=1"], ["-bmc-mindepth=3"]],
    "ind": [["-bmc-mindepth=2"]],
    "itp": [["-itp-bad-window=2"], ["-itp-bad-window=1"]],
    "aic3": [["-aic3-ref-bmc=1"], ["-aic3-ref-bmc=1", "-aic3-ref-bmc-maxiter=2"]],
}
IC3_VARIANTS = [["-ic3-indgen-mic=0"], ["-ic3-indgen-mic=0", "-ic3-indgen-iter-single=1"],
                ["-ic3-indgen-mic-ctg=1"], ["-ic3-indgen-mic-down=2"], ["-ic3-indgen-mic-up=0"],
                ["-ic3-indgen-mic-cubegen=1"], ["-ic3-indgen-mic-iter=1"], ["-ic3-cubegen=1"],
                ["-ic3-indgen-core=0"], ["-ic3-relind=0"], ["-ic3-unroll=1"], ["-ic3-stack=1"],
                ["-ic3-sat-approx=-10"], ["-ic3-indgen-order=2"], ["-ic3-max-solvers=1"],
                ["-ic3-sat-reset=3"], ["-sat-preproc=1"], ["-seed=7", "-ic3-indgen-order=2"]]
LIVE_VARIANTS = [["-simpl-live-extract=3"], ["-l2s-kind=1"], ["-l2s-kind=2"],
                 ["-ic3-klive-bmc=1"], ["-live-single-fairness-encoding=0"],
                 ["-live-single-fairness-encoding=2"], ["-simpl-live-extract=3",
                                                         "-live-extract-encoding=0"],
                 ["-simpl-live-extract=3", "-live-extract-encoding=2"]]


def aig_jobs(engines, justice, maxdepth=40):
    for e in engines:
        variants = list(COMMON_VARIANTS)
        if e in ("ic3", "l2s-ic3", "aic3"):
            variants += IC3_VARIANTS
        variants += ENGINE_VARIANTS.get(e, [])
        if justice:
            variants += LIVE_VARIANTS
        # Bounded searches, and k-induction with simple-path constraints
        # which is hard past some depth, get a bound and the main variants.
        if e == "bmc" or (justice and e in ("ind", "l2s-ind")):
            variants = [v + ["-maxdepth=%d" % (maxdepth if e == "bmc" else 20)]
                        for v in variants[:4] + ENGINE_VARIANTS.get(e, [])]
        for v in variants:
            yield e, v


def aig_one(camp, driver, path, engine, opts, known, depth, has_z3, prop=0):
    cmd = [driver, path, engine] + (["-p", str(prop)] if prop else [])
    for o in opts:
        cmd += ["-o", o]
    # The properties of one file run side by side: each its own script.
    cert = path + ".%s.%d.%d.smt2" % (engine, prop, abs(hash(tuple(opts))))
    cmd += ["--check", "--cert", cert]
    status, out, err, secs = camp.run(cmd)
    key = "aig %s" % engine
    if status is None:
        camp.count(key + " timeout")
        camp.hang("%s -p %d" % (path, prop), cmd)
        return
    first = out.split("\n", 1)[0]
    if status not in (0, 1) or first not in ("holds", "violated", "unknown"):
        camp.finding("crash or refusal (status %s: %s)" % (status, (err or out).strip()[:200]),
                     cmd, [path])
        return
    if first == "unknown":
        camp.count(key + " unknown")
        return
    camp.count(key + " " + first)
    camp.answered("%s -p %d" % (path, prop), secs)
    with camp.lock:
        camp.verdicts.setdefault("%s -p %d" % (path, prop), {}).setdefault(first, []).append(" ".join(
            [engine] + opts))
    if known and first != known:
        camp.finding("verdict %s, known %s" % (first, known), cmd, [path])
        return
    if first == "violated" and engine == "bmc" and depth is not None and len(opts) == 1 and \
            opts[0].startswith("-maxdepth="):
        # The bounded model checker finds a shortest counterexample: one
        # input row per step.
        lines = out.split("\n")
        start = lines.index("b%d" % prop) + 2 if "b%d" % prop in lines else len(lines)
        steps = lines[start:].index(".") if "." in lines[start:] else -1
        if steps != depth + 1:
            camp.finding("bmc trace of %d steps, shortest %d" % (steps, depth + 1), cmd, [path])
    if "witness ok" not in out:
        # An engine that keeps no invariant says so; any other reason for
        # a missing witness is an error.
        if not (first == "holds" and engine in NO_INVARIANT and
                "no witness: the %s engine keeps no invariant" % engine in out):
            camp.finding("witness rejected: %s" % out.strip().split("\n")[-1][:200], cmd, [path])
            return
    if first == "holds" and has_z3 and os.path.exists(cert) and os.path.getsize(cert):
        s, zout, _, _ = camp.run(["z3", cert], timeout=60)
        answers = zout.split()
        if s is not None and (not answers or any(a != "unsat" for a in answers)):
            camp.finding("certificate: z3 says %s" % " ".join(answers), cmd, [path, cert])
    if os.path.exists(cert):
        os.remove(cert)


def campaign_aig(camp, seeds):
    driver = os.path.join(camp.args.build, "bench/ic3/aig-check")
    gen = load(os.path.join(HERE, "gen-aig.py"), "gen_aig")
    has_z3 = shutil.which("z3") is not None
    families = [(f, n) for f, sizes in gen.STANDARD for n in sizes if n <= 6]
    tasks = []
    for seed in seeds:
        rng = random.Random(seed)
        for justice, big in ((False, False), (True, False), (False, True), (True, True)):
            if camp.args.wide_only:
                break
            c = random_circuit(rng, justice, big=big)
            known, depth = aig_explicit(c)
            name = camp.path("r%d%s%s.aag" % (seed, "j" if justice else "s", "b" if big else ""))
            with open(name, "w") as f:
                f.write(c.text())
            camp.count("aig instances %s" % known)
            # The binary form of the same circuit must read the same.
            binary = name[:-4] + ".aig"
            with open(binary, "wb") as f:
                f.write(c.binary())
            tasks += [(binary, "ic3", [], known, depth), (binary, "bmc", ["-maxdepth=40"],
                                                          known, depth)]
            tasks += [(name, e, v, known, depth) for e, v in
                      aig_jobs(JUSTICE if justice else SAFETY, justice)]
            # Rarity simulation only finds counterexamples.
            if known == "violated" and not justice:
                tasks += [(name, "rarity", v, known, depth) for v in ([], ["-simpl=3"])]
        # Several properties in one file, each proved by its index; and the
        # old form whose one output is the bad state.
        c = random_circuit(rng, rng.random() < 0.5, extra=rng.randint(1, 3))
        if camp.args.wide_only:
            c.bad = c.justice = []
        name = camp.path("m%d.aag" % seed)
        with open(name, "w") as f:
            f.write(c.text())
        for prop in range(len(c.bad) + len(c.justice)):
            known, depth = aig_explicit(c, prop=prop)
            live = prop >= len(c.bad)
            for e in (["ic3", "l2s-ic3", "l2s-avy"] if live else ["ic3", "itp", "avy", "bmc"]):
                opts = ["-maxdepth=40"] if e == "bmc" else []
                for v in ([opts, opts + ["-simpl=3"]] if e == "ic3" else [opts]):
                    tasks.append((name, e, v, known, depth, prop))
        if c.bad:
            c.bad, c.justice, c.fairness = c.bad[:1], [], []
            known, depth = aig_explicit(c)
            name = camp.path("o%d.aag" % seed)
            with open(name, "w") as f:
                f.write(c.text().replace("aag %d %d %d 0 %d 1 " % (
                    c.nvars, len(c.inputs), len(c.latches), len(c.ands)), "aag %d %d %d 1 %d 0 " % (
                    c.nvars, len(c.inputs), len(c.latches), len(c.ands)), 1))
            tasks += [(name, e, v, known, depth) for e, v in
                      (("ic3", []), ("bmc", ["-maxdepth=40"]), ("dar", []))]
        # The wide shapes, from a stream of their own so that the others
        # stay as they were at each seed.
        wide = random.Random(seed * 31 + 7)
        for justice in (False, True):
            c = random_circuit(wide, justice, wide=True, extra=wide.choice([0, 0, 1, 2]))
            name = camp.path("w%d%s.aag" % (seed, "j" if justice else "s"))
            with open(name, "w") as f:
                f.write(c.text())
            for prop in range(len(c.bad) + len(c.justice)):
                known, depth = aig_explicit(c, prop=prop)
                camp.count("aig wide instances %s" % known)
                live = prop >= len(c.bad)
                # Each engine with its defaults and full simplification,
                # the first property also with the liveness encodings:
                # every variant on these costs too much.
                for e, v in aig_jobs(JUSTICE if live else SAFETY, live, maxdepth=140):
                    main = [o for o in v if not o.startswith("-maxdepth=")]
                    if main in ([], ["-simpl=3"]) or (not prop and v in LIVE_VARIANTS):
                        tasks.append((name, e, v, known, depth, prop))
        if camp.args.wide_only:
            continue
        fam, n = families[rng.randrange(len(families))]
        name = camp.path("f%d-%s-%d.aag" % (seed, fam, n))
        with open(name, "w") as f:
            f.write(gen.build(fam, n).text())
        known, depth = gen.expected(fam, n)
        live = "live" in fam
        tasks += [(name, e, v, known, depth) for e, v in aig_jobs(JUSTICE if live else SAFETY,
                                                                    live)]
    if camp.args.engines:
        keep = set(camp.args.engines.split(","))
        tasks = [t for t in tasks if t[1] in keep]
    with cf.ThreadPoolExecutor(camp.args.jobs) as pool:
        list(pool.map(camp.task(lambda t: aig_one(camp, driver, *t[:5], has_z3, *t[5:])), tasks))


def report_slow(camp):
    """A run that hangs where another engine answers the same question at
    once is worth a look (not counted as a finding: some engines are slow
    on some shapes by design)."""
    for key, cmd in camp.hung:
        if camp.fastest.get(key, 99) < 1.0:
            print("slow: %s (another engine answered in %.2f s)" % (cmd, camp.fastest[key]))
            path = key.split(" -p ")[0]
            if camp.args.keep and os.path.exists(path):
                os.makedirs(camp.args.keep, exist_ok=True)
                shutil.copy(path, camp.args.keep)


def compare_verdicts(camp):
    for path, got in camp.verdicts.items():
        if len(got) > 1:
            camp.finding("engines disagree: %s" % "; ".join(
                "%s by %s" % (v, ", ".join(runs[:4])) for v, runs in got.items()), [path], [path])


# ---------------------------------------------------------------- VMT

class System:
    """A transition system over Int or Real variables and Boolean inputs:
    each variable takes, under each guard in turn, an update; the
    updates are linear in the variables, but for the products of a
    polynomial system."""

    def __init__(self, rng, seed, mix=False, poly=False):
        # mix: guards over differences and equalities, integer updates
        # with a conditional summand, real coefficients that are fractions,
        # and a property of two comparisons.
        # poly: integers only, a product of two variables (or of a
        # variable and an integer input) added to most updates and at times
        # to the property, each update saturated to [-c, c] (0 outside) so
        # that the explicit search ends.
        self.mix = mix
        self.sort = "Int" if rng.random() < 0.7 else "Real"
        if poly:
            self.sort = "Int"
        self.vars = ["x%d" % i for i in range(rng.randint(1, 3))]
        self.inputs = ["b%d" % i for i in range(rng.randint(0, 2))]
        # Integer inputs, bounded by the transition relation.
        self.ints = {}
        if self.sort == "Int" and rng.random() < 0.4:
            lo = rng.randint(-2, 1)
            self.ints["n0"] = (lo, lo + rng.randint(1, 3))
        const = lambda a, b: rng.randint(a, b) if self.sort == "Int" or rng.random() < 0.7 else \
            fractions.Fraction(rng.randint(2 * a, 2 * b) | 1, 2)
        self.init = {v: const(-2, 3) for v in self.vars}
        self.bound = rng.randint(3, 9)
        # Boolean state variables, set by a guard each step.
        self.flags = {}
        for f in ["f%d" % i for i in range(rng.choice([0, 0, 1, 2]))]:
            self.flags[f] = None
        self.updates = {}
        for v in self.vars:
            cases = []
            for _ in range(rng.randint(1, 2)):
                guard = self.random_guard(rng)
                coef = {w: rng.choice([0, 0, 1, 1, -1, 2]) for w in self.vars + list(self.ints)}
                wrap = None
                if mix and self.sort == "Real":
                    coef = {w: k if rng.random() < 0.6 else fractions.Fraction(
                        rng.choice([1, -1, 3, -3]), 2) for w, k in coef.items()}
                elif mix and rng.random() < 0.5:
                    # mod and div count as non-linear (they divide): a
                    # conditional summand instead.
                    wrap = (self.random_guard(rng), rng.choice([-2, -1, 1, 3]))
                cases.append((guard, coef, const(-2, 3), wrap, None))
            self.updates[v] = cases
        self.sat = None
        self.prop_prod = None
        if poly:
            self.sat = rng.randint(4, 12)
            factors = self.vars + list(self.ints)
            for v in self.vars:
                self.updates[v] = [
                    c[:4] + ((rng.choice([1, 1, -1, 2]), rng.choice(self.vars),
                              rng.choice(factors)) if rng.random() < 0.8 else None,)
                    for c in self.updates[v]]
        self.flag_init = {f: rng.randint(0, 1) for f in self.flags}
        for f in self.flags:
            self.flags[f] = self.random_guard(rng)
        lhs = {w: rng.choice([0, 1, 1, -1]) for w in self.vars}
        self.prop = (lhs, rng.choice(["<=", ">="]), const(-3, 8))
        self.prop2 = None
        if mix and rng.random() < 0.6:
            lhs2 = {w: rng.choice([0, 1, 1, -1, 2]) for w in self.vars}
            self.prop2 = (rng.choice(["and", "or"]), lhs2, rng.choice(["<=", ">=", "distinct"]),
                          const(-3, 8))
        if poly and rng.random() < 0.3:
            self.prop_prod = (rng.choice([1, -1]), rng.choice(self.vars), rng.choice(self.vars))

    @staticmethod
    def num(k):
        if k < 0:
            return "(- %s)" % System.num(-k)
        if isinstance(k, fractions.Fraction) and k.denominator != 1:
            return "(/ %d %d)" % (k.numerator, k.denominator)
        return str(k)

    def random_guard(self, rng):
        kind = rng.random()
        if self.inputs and kind < 0.4:
            b = rng.choice(self.inputs)
            return ("in", b, rng.randint(0, 1))
        if self.flags and kind < 0.6:
            return ("flag", rng.choice(list(self.flags)), rng.randint(0, 1))
        if self.mix and len(self.vars) > 1 and kind < 0.8:
            v, w = rng.sample(self.vars, 2)
            return ("diff", v, rng.choice(["<", ">="]), rng.randint(-3, 3), w)
        if self.mix and kind < 0.9:
            return ("eq", rng.choice(self.vars), rng.choice(["=", "distinct"]),
                    rng.randint(-1, self.bound))
        return ("cmp", rng.choice(self.vars), rng.choice(["<", ">="]), rng.randint(-1, self.bound))

    def lin(self, coef, const, name, inp=None):
        parts = []
        for w, k in coef.items():
            text = inp(w) if w in self.ints else name(w)
            if k == 1:
                parts.append(text)
            elif k:
                parts.append("(* %s %s)" % (self.num(k), text))
        parts.append(self.num(const))
        return parts[0] if len(parts) == 1 else "(+ %s)" % " ".join(parts)

    def guard_text(self, g, name, inp):
        if g[0] in ("in", "flag"):
            t = inp(g[1]) if g[0] == "in" else name(g[1])
            return t if g[2] else "(not %s)" % t
        if g[0] == "diff":
            return "(%s (- %s %s) %s)" % (g[2], name(g[1]), name(g[4]), self.num(g[3]))
        return "(%s %s %s)" % (g[2], name(g[1]), self.num(g[3]))

    def texts(self, cur, nxt, inp):
        init = ["(= %s %s)" % (cur(v), self.num(k)) for v, k in self.init.items()]
        init += [cur(f) if b else "(not %s)" % cur(f) for f, b in self.flag_init.items()]
        init = "(and %s)" % " ".join(init) if len(init) > 1 else init[0]
        trans = ["(= %s %s)" % (nxt(f), self.guard_text(g, cur, inp))
                 for f, g in self.flags.items()]
        name = lambda w: inp(w) if w in self.ints else cur(w)
        for v, cases in self.updates.items():
            t = "(= %s %s)" % (nxt(v), cur(v))
            for g, coef, k, wrap, prod in reversed(cases):
                value = self.lin(coef, k, cur, inp)
                if wrap:
                    value = "(+ %s (ite %s %s 0))" % (value, self.guard_text(wrap[0], cur, inp),
                                                      self.num(wrap[1]))
                if prod:
                    value = "(+ %s (* %s %s %s))" % (value, self.num(prod[0]), name(prod[1]),
                                                     name(prod[2]))
                if self.sat is not None:
                    value = "(ite (<= %s %s %s) %s 0)" % (self.num(-self.sat), value,
                                                          self.num(self.sat), value)
                t = "(ite %s (= %s %s) %s)" % (self.guard_text(g, cur, inp), nxt(v), value, t)
            trans.append(t)
        for n, (lo, hi) in self.ints.items():
            trans.append("(<= %s %s %s)" % (self.num(lo), inp(n), self.num(hi)))
        trans = "(and %s)" % " ".join(trans) if len(trans) > 1 else trans[0]
        lhs, op, k = self.prop
        value = self.lin(lhs, 0, cur)
        if self.prop_prod:
            m, a, b = self.prop_prod
            value = "(+ %s (* %s %s %s))" % (value, self.num(m), cur(a), cur(b))
        prop = "(%s %s %s)" % (op, value, self.num(k))
        if self.prop2:
            how, lhs2, op2, k2 = self.prop2
            prop = "(%s %s (%s %s %s))" % (how, prop, op2, self.lin(lhs2, 0, cur), self.num(k2))
        return init, trans, prop

    def vmt(self, live):
        init, trans, prop = self.texts(lambda v: v, lambda v: v + ".next", lambda b: b)
        out = []
        for v in self.vars:
            out.append("(declare-fun %s () %s)\n(declare-fun %s.next () %s)" % (v, self.sort, v,
                                                                                 self.sort))
        for f in self.flags:
            out.append("(declare-fun %s () Bool)\n(declare-fun %s.next () Bool)" % (f, f))
        for b in self.inputs:
            out.append("(declare-fun %s () Bool)" % b)
        for n in self.ints:
            out.append("(declare-fun %s () Int)" % n)
        for i, v in enumerate(self.vars):
            out.append("(define-fun sv%d () %s (! %s :next %s.next))" % (i, self.sort, v, v))
        for i, f in enumerate(self.flags):
            out.append("(define-fun sf%d () Bool (! %s :next %s.next))" % (i, f, f))
        out.append("(define-fun init () Bool (! %s :init true))" % init)
        out.append("(define-fun trans () Bool (! %s :trans true))" % trans)
        out.append("(define-fun prop () Bool (! %s :%s 0))" % (
            prop, "live-property" if live else "invar-property"))
        out.append("(assert true)")
        return "\n".join(out) + "\n"

    def horn(self):
        init, trans, prop = self.texts(lambda v: "c_" + v, lambda v: "n_" + v, lambda b: "i_" + b)
        state = [(v, self.sort) for v in self.vars] + [(f, "Bool") for f in self.flags]
        cd = " ".join("(c_%s %s)" % vs for vs in state)
        nd = " ".join("(n_%s %s)" % vs for vs in state)
        idecl = " ".join(["(i_%s Bool)" % b for b in self.inputs] +
                         ["(i_%s Int)" % n for n in self.ints])
        ic = "(inv %s)" % " ".join("c_" + v for v, _ in state)
        inn = "(inv %s)" % " ".join("n_" + v for v, _ in state)
        return ("(set-logic HORN)\n(declare-fun inv (%s) Bool)\n" % " ".join(t for _, t in state) +
                "(assert (forall (%s) (=> %s %s)))\n" % (cd, init, ic) +
                "(assert (forall (%s %s %s) (=> (and %s %s) %s)))\n" % (cd, nd, idecl, ic, trans,
                                                                       inn) +
                "(assert (forall (%s) (=> (and %s (not %s)) false)))\n(check-sat)\n" % (cd, ic,
                                                                                       prop))

    def explicit(self, limit=3000):
        """The reachable graph, and whether it is all of it (at most limit
        states)."""
        conv = int if self.sort == "Int" else fractions.Fraction
        start = tuple([conv(self.init[v]) for v in self.vars] + list(self.flag_init.values()))
        names = self.vars + list(self.flags)
        graph, stack = {}, [start]
        while stack:
            s = stack.pop()
            if s in graph:
                continue
            if len(graph) >= limit:
                return start, graph, False
            env = dict(zip(names, s))
            out = set()
            ranges = [(0, 1)] * len(self.inputs) + [range(lo, hi + 1)
                                                     for lo, hi in self.ints.values()]
            for bits in itertools.product(*ranges):
                ins = dict(zip(self.inputs + list(self.ints), bits))
                t = []
                for v in self.vars:
                    value = env[v]
                    for g, coef, k, wrap, prod in self.updates[v]:
                        ok = self.test(g, env, ins)
                        if ok:
                            value = sum(c * (ins[w] if w in self.ints else env[w])
                                        for w, c in coef.items()) + k
                            if wrap and self.test(wrap[0], env, ins):
                                value += wrap[1]
                            if prod:
                                at = lambda w: ins[w] if w in self.ints else env[w]
                                value += prod[0] * at(prod[1]) * at(prod[2])
                            if self.sat is not None and abs(value) > self.sat:
                                value = 0
                            break
                    t.append(value)
                t += [int(self.test(g, env, ins)) for g in self.flags.values()]
                out.add(tuple(t))
            graph[s] = out
            stack.extend(out)
        return start, graph, True

    @staticmethod
    def test(g, env, ins):
        if g[0] in ("in", "flag"):
            return (ins if g[0] == "in" else env)[g[1]] == g[2]
        x = env[g[1]] - env[g[4]] if g[0] == "diff" else env[g[1]]
        return {"<": x < g[3], ">=": x >= g[3], "=": x == g[3], "distinct": x != g[3]}[g[2]]

    def holds_at(self, s):
        def holds(lhs, op, k):
            value = sum(c * x for c, x in zip(lhs.values(), s))
            return {"<=": value <= k, ">=": value >= k, "distinct": value != k}[op]

        lhs, op, k = self.prop
        if self.prop_prod:
            m, a, b = self.prop_prod
            at = dict(zip(self.vars, s))
            k -= m * at[a] * at[b]
        first = holds(lhs, op, k)
        if not self.prop2:
            return first
        how, lhs2, op2, k2 = self.prop2
        second = holds(lhs2, op2, k2)
        return first and second if how == "and" else first or second


def vmt_oracle(system, live):
    _, graph, complete = system.explicit()
    if not live:
        if not all(system.holds_at(s) for s in graph):
            return "violated"
        return "holds" if complete else None
    if not complete:
        return None
    # F G prop fails on a run that visits a state violating prop infinitely
    # often: a cycle through such a state.
    g = {s: [(t, frozenset([0]) if not system.holds_at(s) else frozenset()) for t in out]
         for s, out in graph.items()}
    return "violated" if fair_cycle(g, 1) else "holds"


def without_divisible(text):
    """The script with each ((_ divisible K) T) as (= (mod T K) 0): the z3
    of the machine does not read the indexed divisibility predicate."""
    head = "((_ divisible "
    out, i = [], 0
    while True:
        j = text.find(head, i)
        if j < 0:
            return "".join(out) + text[i:]
        out.append(text[i:j])
        k = text.index(")", j + len(head))
        divisor = text[j + len(head):k].strip()
        depth, m = 1, k + 1
        while depth:
            depth += {"(": 1, ")": -1}.get(text[m], 0)
            m += 1
        out.append("(= (mod %s %s) 0)" % (without_divisible(text[k + 1:m - 1]).strip(), divisor))
        i = m


def vmt_check_cert(camp, cmd, verdict, cert, files):
    if not os.path.exists(cert) or not os.path.getsize(cert):
        return
    with open(cert) as f:
        text = f.read()
    if "(_ divisible " in text:
        with open(cert, "w") as f:
            f.write(without_divisible(text))
    s, out, _, _ = camp.run(["z3", cert], timeout=60)
    answers = out.split()
    want = ["unsat"] * 3 if verdict == "holds" else ["sat"]
    if s is not None and answers != want:
        camp.finding("certificate: z3 says %s, wanted %s" % (" ".join(answers), " ".join(want)),
                     cmd, list(files) + [cert])
    os.remove(cert)


def vmt_one(camp, tool, path, mode, opts, known, label, cert_ok, results):
    cmd = [tool, path, str(mode)] + [x for o in opts for x in ("-o", o)]
    cert = path + ".%s.cert" % label
    if cert_ok:
        cmd += ["--cert", cert]
    status, out, err, secs = camp.run(cmd)
    key = "vmt %s" % label
    if status is None:
        camp.count(key + " timeout")
        camp.hang(path, cmd)
        return
    first = out.split("\n", 1)[0]
    if status == 1 and first == "holds" and "no certificate for a liveness proof" in err:
        # The liveness-to-safety proof speaks of the copy's latches: it has
        # no script.
        status, cert_ok = 0, False
    if status == 1 and first == "" and err.strip().endswith("live refinement failure") \
            and {"live.l2s_use_ranking=false", "live.l2s_use_klive=false"} & set(opts):
        # Without ranking relations or without k-liveness, liveness to
        # safety ends a lasso its predicates cannot refute with a bounded
        # lasso search, and one that finds none is refused, by design: the
        # run's states climb or fall without bound, or the property fails
        # for ever on a run that never repeats a state.
        status, out, first = 0, "unknown\n", "unknown"
    if status != 0 or first not in ("holds", "violated", "unknown"):
        camp.finding("crash or refusal (status %s: %s)" % (status, (err or out).strip()[:200]),
                     cmd, [path])
        return
    camp.count(key + " " + first)
    if first == "unknown":
        return
    camp.answered(path, secs)
    results[label] = first
    if known and first != known:
        camp.finding("verdict %s, known %s" % (first, known), cmd, [path])
        return
    if cert_ok:
        vmt_check_cert(camp, cmd, first, cert, [path])


SAFE_MODES = [
    ("m0", 0, [], True), ("m0-check", 0, ["ic3core.debug_check_witness=true"], False),
    ("m1", 1, [], True), ("m4", 4, ["bmc.max_k=40"], True), ("m5", 5, [], True),
    ("m6", 6, ["kind.max_k=40", "ic3core.debug_check_witness=true"], False),
    ("m6-abs", 6, ["kind.max_k=40", "kind.use_abstraction=true",
                   "ic3core.debug_check_witness=true"], False)]
LIVE_MODES = [
    ("l2s", 0, ["live.mode=1"], True),
    ("klive", 0, ["live.mode=2", "live.klive_use_bmc=true", "live.klive_max_k=40"], True),
    ("m1-l2s", 1, ["live.mode=1"], True),
    ("m1-klive", 1, ["live.mode=2", "live.klive_use_bmc=true", "live.klive_max_k=40"], True),
    ("lasso", 4, ["bmc.max_k=40"], True)]

# The engines' own switches, each away from its default; every file runs
# two of them, chosen by its name.
SAFE_FLIPS = [("0", o) for o in [
    "ic3core.use_relind=false", "ic3core.try_norelind=true", "ic3core.short_cex=true",
    "ic3core.use_ctg=true", "ic3core.genmodel_dr=true", "ic3smt.cube_semsub=false",
    "ic3smt.preimage_use_qelim=false", "ic3smt.preimage_split_eq=false",
    "ic3smt.preimage_use_vts=false", "ic3smt.cubegen_use_itp=false"]] + [("1", o) for o in [
        "ic3abs.add_initial_reset=true", "ic3abs.make_simple_property=true",
        "ic3abs.refine_consider_trace=false", "ic3abs.refine_minimize_preds=false",
        "ic3abs.abstract_bool_vars=false", "ic3core.use_ctg=true"]] + [("5", o) for o in [
            "ctigar.refine_add_extra_preds=false", "ctigar.use_lifting=false"]]
LIVE_FLIPS = [("0", "live.mode=1," + o) for o in [
    "live.l2s_use_ranking=false", "live.l2s_use_klive=false", "live.l2s_eager_refine=false",
    "live.l2s_refine_ranktemplates=false", "live.l2s_use_bmc=false"]] + [
        ("0", "live.mode=2,live.klive_use_bmc=true,live.klive_max_k=40," + o)
        for o in ["live.klive_bmc_on_refuted=true", "live.klive_use_counter=false"]]


def vmt_instance(camp, tool, seed, kind):
    rng = random.Random(seed * 4 + kind if kind < 4 else seed * 1000003 + kind)
    if kind == 3:
        # The circuit itself, read by the SMT engine's own AIGER encoding
        # (constraints, one justice property folded into one signal).
        live = rng.random() < 0.4
        c = random_circuit(rng, live)
        known, _ = aig_explicit(c)
        aag = camp.path("v%d-circ.aag" % seed)
        with open(aag, "w") as f:
            f.write(c.text())
        return [(aag, known, live, None)]
    if kind == 0:
        c = random_circuit(rng, False, state_bad=True)
        c.constraints = []
        c.latches = [(l, n if n != l else n ^ 1, r) for l, n, r in c.latches]
        known, _ = aig_explicit(c)
        aag = camp.path("v%d.aag" % seed)
        with open(aag, "w") as f:
            f.write(c.text())
        vmt = camp.path("v%d-bool.vmt" % seed)
        subprocess.run([sys.executable, os.path.join(BENCH, "ic3smt/aag2vmt.py"), aag, vmt],
                       check=True)
        return [(vmt, known, False, None)]
    poly = kind >= 6
    system = System(rng, seed, mix=kind in (4, 5), poly=poly)
    live = kind in (2, 5, 7)
    known = vmt_oracle(system, live)
    tag = {1: "lin", 2: "live", 4: "lin-mix", 5: "live-mix", 6: "poly", 7: "poly-live"}[kind]
    vmt = camp.path("v%d-%s.vmt" % (seed, tag))
    with open(vmt, "w") as f:
        f.write(system.vmt(live))
    horn = None
    if not live:
        horn = camp.path("v%d-%s.smt2" % (seed, tag))
        with open(horn, "w") as f:
            f.write(system.horn())
    return [(vmt, known, live, horn)]


def our_horn(tool, vmt):
    """Our own Horn translation of a VMT file, beside it."""
    ours = vmt[:-4] + ".ours.smt2"
    with open(ours, "w") as f:
        subprocess.run([tool, vmt, "--to-horn"], stdout=f, stderr=subprocess.DEVNULL)
    return ours


def vmt_file(camp, tool, vmt, known, live, horn):
    results = {}
    jobs = []
    if vmt.endswith(".aag"):
        for label, mode, opts, cert in LIVE_MODES if live else SAFE_MODES:
            jobs.append((vmt, mode, opts, label, cert and not live))
        jobs.append((vmt, 0, [], "abs", False))
    elif "-poly" in vmt:
        # Only the engines that take non-linear models; k-induction over
        # the abstraction refuses to split their proofs.
        for label, mode, opts, cert in LIVE_MODES if live else SAFE_MODES:
            if label.startswith(("m1", "m4", "lasso")) or label == "m6":
                jobs.append((vmt, mode, opts, label, cert))
        if horn:
            jobs += [(our_horn(tool, vmt), 1, [], "ours", False), (horn, 1, [], "horn", True)]
    elif live:
        for label, mode, opts, cert in LIVE_MODES:
            jobs.append((vmt, mode, opts, label, cert))
    else:
        for label, mode, opts, cert in SAFE_MODES:
            jobs.append((vmt, mode, opts, label, cert))
        jobs.append((vmt, 0, [], "abs", False))
        jobs.append((our_horn(tool, vmt), 0, [], "ours", False))
        if horn:
            jobs.append((horn, 0, [], "horn", True))
    if not vmt.endswith(".aag"):
        pick = random.Random(os.path.basename(vmt))
        flips = LIVE_FLIPS if live else SAFE_FLIPS
        if "-poly" in vmt:
            flips = [] if live else [f for f in SAFE_FLIPS if f[0] == "1"]
        for i in pick.sample(range(len(flips)), min(2, len(flips))):
            # No "=" in the label: z3 reads a file name with one as an option.
            mode, opt = flips[i]
            jobs.append((vmt, int(mode), opt.split(","), "flip%d" % i, True))
    for path, mode, opts, label, cert in jobs:
        if label == "abs":
            cmd = [tool, path, "0", "-abs", "-o", "ic3core.debug_check_witness=true"]
            if live:
                # k-liveness alone only proves: the bounded lasso search
                # beside it is what refutes a violated liveness property.
                cmd += ["-o", "live.mode=2", "-o", "live.klive_use_bmc=true",
                        "-o", "live.klive_max_k=40"]
            status, out, err, _ = camp.run(cmd)
            first = out.split("\n", 1)[0] if status is not None else "timeout"
            if status is not None and (status != 0 or first not in ("holds", "violated",
                                                                       "unknown")):
                camp.finding("crash or refusal (status %s: %s)" % (status, err.strip()[:200]),
                             cmd, [path])
            else:
                if first in ("holds", "violated"):
                    results[label] = first
                elif first == "timeout":
                    camp.hang(path, cmd)
                camp.count("vmt abs " + ("live " if live else "") + first)
            continue
        vmt_one(camp, tool, path, mode, opts, known, label, cert, results)
    if horn:
        status, out, _, _ = camp.run(["z3", horn])
        answer = out.strip()
        if answer in ("sat", "unsat"):
            results["z3"] = "holds" if answer == "sat" else "violated"
            camp.count("vmt z3 " + answer)
    verdicts = set(results.values())
    if len(verdicts) > 1:
        camp.finding("modes disagree %s" % results, [vmt], [vmt] + ([horn] if horn else []))
    elif known and verdicts and verdicts != {known}:
        camp.finding("all say %s, explicit search %s" % (verdicts, known), [vmt], [vmt])


KINDS = {"bool": 0, "lin": 1, "live": 2, "circ": 3, "lin-mix": 4, "live-mix": 5, "poly": 6,
         "poly-live": 7}


def campaign_vmt(camp, seeds):
    tool = os.path.join(camp.args.build, "bench/ic3smt/ic3smt-check")
    files = []
    kinds = KINDS.values() if not camp.args.kinds else [KINDS[k] for k in camp.args.kinds.split(",")]
    for seed in seeds:
        for kind in kinds:
            for f in vmt_instance(camp, tool, seed, kind):
                camp.count("vmt instances %s" % (f[1] or "unknown"))
                files.append(f)
    with cf.ThreadPoolExecutor(camp.args.jobs) as pool:
        list(pool.map(camp.task(lambda f: vmt_file(camp, tool, *f)), files))


# ---------------------------------------------------------------- CNF

def write_cnf(path, nvars, clauses):
    with open(path, "w") as f:
        f.write("p cnf %d %d\n" % (nvars, len(clauses)))
        for c in clauses:
            f.write(" ".join(map(str, c)) + " 0\n")


def read_cnf(path):
    clauses, cur = [], []
    for line in open(path):
        if line.startswith(("c", "p")):
            continue
        for tok in line.split():
            x = int(tok)
            if x == 0:
                clauses.append(cur)
                cur = []
            else:
                cur.append(x)
    return clauses


def random_mixed(rng):
    n = rng.randint(5, 120)
    clauses = []
    for _ in range(int(n * rng.uniform(1.5, 5.0))):
        k = rng.choice([1, 2, 2, 3, 3, 3, 4, 5, 8]) if rng.random() < 0.97 else 1
        c = [rng.randint(1, n) * rng.choice([1, -1]) for _ in range(k)]
        if rng.random() < 0.05:
            c.append(-c[0])  # a tautology
        if rng.random() < 0.05:
            c.append(c[0])  # a repeated literal
        clauses.append(c)
    return n, clauses


def random_dirty(rng):
    """A small random problem as a careless producer writes it: many copies
    of clauses (literals shuffled), tautologies, repeated literals, empty
    clauses at times, and its variables spread over indices up to a
    million; several clauses on a line, one clause over lines, comments
    between them."""
    n, clauses = random_mixed(rng)
    spread = rng.random() < 0.6
    top = rng.choice([n, 1000, 65536, 1 << 20]) if spread else n
    names = rng.sample(range(1, top + 1), n) if top > n else list(range(1, n + 1))
    if spread and rng.random() < 0.5:
        names[rng.randrange(n)] = top  # the header's last variable in use
    ren = lambda l: names[abs(l) - 1] * (1 if l > 0 else -1)
    out = [[ren(l) for l in c] for c in clauses]
    for _ in range(rng.randint(0, 3 * len(out))):
        c = list(rng.choice(out))
        rng.shuffle(c)
        out.append(c)
    for _ in range(rng.randint(0, len(out) // 4)):
        x = ren(rng.randint(1, n) * rng.choice([1, -1]))
        c = [x, -x] + [ren(rng.randint(1, n) * rng.choice([1, -1]))
                       for _ in range(rng.randint(0, 3))]
        rng.shuffle(c)
        out.append(c)
    if rng.random() < 0.1:
        out.insert(rng.randrange(len(out) + 1), [])
    rng.shuffle(out)
    return top + (rng.randint(1, 9) if rng.random() < 0.2 else 0), out


def write_dirty(rng, path, nvars, clauses):
    with open(path, "w") as f:
        f.write("c a careless producer\np cnf %d %d\n" % (nvars, len(clauses)))
        line = []
        for c in clauses:
            toks = [str(x) for x in c] + ["0"]
            r = rng.random()
            if r < 0.1 and len(toks) > 2:
                cut = rng.randrange(1, len(toks) - 1)
                line += toks[:cut]
                f.write(" ".join(line) + "\n")
                line = toks[cut:]
            else:
                line += toks
            if r > 0.6 or r < 0.1:
                f.write(" ".join(line) + "\n")
                line = []
            if rng.random() < 0.02 and not line:
                f.write("c between clauses\n")
        if line:
            f.write(" ".join(line) + "\n")


def cnf_instances(camp, seed):
    rng = random.Random(seed)
    out = []
    gen = os.path.join(BENCH, "sat/gen-cnf.py")
    struct = os.path.join(BENCH, "sat/gen-struct.py")
    cmds = [
        [gen, "random", str(rng.randint(20, 220)), str(seed)],
        [gen, "parity", str(rng.randint(6, 30)), str(seed)],
        [struct, "random5", str(rng.randint(20, 70)), str(seed)],
        [struct, rng.choice(["colour", "random3"]), str(rng.randint(20, 200)), str(seed)],
        [struct, rng.choice(["factor-semi", "factor-prime"]), str(rng.randint(3, 8)), str(seed)],
        [struct, "unroll", str(rng.randint(3, 8)), str(rng.randint(2, 6)), str(seed)],
    ]
    for i, cmd in enumerate(cmds):
        path = camp.path("c%d-%d.cnf" % (seed, i))
        with open(path, "w") as f:
            subprocess.run([sys.executable] + cmd, stdout=f, check=True)
        out.append(path)
    for i in range(3):
        n, clauses = random_mixed(rng)
        if rng.random() < 0.05:
            clauses.insert(rng.randrange(len(clauses) + 1), [])
        if rng.random() < 0.1:
            n += rng.randint(1, 5)  # variables in no clause
        path = camp.path("c%d-m%d.cnf" % (seed, i))
        write_cnf(path, n, clauses)
        out.append(path)
    dirty = random.Random(seed * 17 + 3)
    for i in range(2):
        n, clauses = random_dirty(dirty)
        path = camp.path("c%d-d%d.cnf" % (seed, i))
        write_dirty(dirty, path, n, clauses)
        out.append(path)
    return out


SAT_VARIANTS = [[], ["--solver-defaults"], ["--proof"], ["-no-elim"], ["-luby"], ["-asymm"],
                ["-rcheck"], ["-phase-saving=0"], ["-phase-saving=2"], ["-ccmin-mode=0"],
                ["-rnd-freq=0.2", "-rnd-seed=13"], ["-rnd-init"], ["-grow=2"], ["-cl-lim=-1"],
                ["--proof", "-no-elim"], ["-gc-frac=0.01", "-min-learnts=1"]]


def cnf_file(camp, tool, path):
    clauses = read_cnf(path)
    status, out, _, _ = camp.run(["cadical", "-q", path])
    ref = {10: "sat", 20: "unsat"}.get(status)
    if ref:
        camp.count("cnf instances " + ref)
    if shutil.which("picosat") and status is not None and len(clauses) < 4000:
        s2, _, _, _ = camp.run(["picosat", path])
        p = {10: "sat", 20: "unsat"}.get(s2)
        if ref and p and p != ref:
            camp.finding("cadical %s, picosat %s" % (ref, p), ["picosat", path], [path])
    for v in SAT_VARIANTS:
        cmd = [tool] + v + [path]
        status, out, err, _ = camp.run(cmd)
        if status is None:
            camp.count("cnf timeout")
            continue
        got = {10: "sat", 20: "unsat"}.get(status)
        if got is None:
            camp.finding("crash or failed check (status %s: %s)" % (
                status, (out + err).strip()[-200:]), cmd, [path])
            continue
        camp.count("cnf " + got)
        if ref and got != ref:
            camp.finding("%s, cadical %s" % (got, ref), cmd, [path])
            continue
        if got == "sat":
            model = set()
            for line in out.split("\n"):
                if line.startswith("v "):
                    model.update(int(x) for x in line.split()[1:] if x != "0")
            bad = [c for c in clauses if not any(l in model for l in c)]
            clash = [x for x in model if -x in model]
            if bad or clash:
                camp.finding("model falsifies %d clauses" % len(bad), cmd, [path])


def campaign_cnf(camp, seeds):
    tool = os.path.join(camp.args.build, "bench/sat/cdclsat-dimacs")
    files = [f for s in seeds for f in cnf_instances(camp, s)]
    with cf.ThreadPoolExecutor(camp.args.jobs) as pool:
        list(pool.map(camp.task(lambda f: cnf_file(camp, tool, f)), files))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("kind", choices=["aig", "vmt", "cnf"])
    ap.add_argument("--seeds", required=True, help="A-B (inclusive) or one seed")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--timeout", type=float, default=20)
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--keep", help="copy the instances of findings into this directory")
    ap.add_argument("--wide-only", action="store_true",
                    help="aig: only the wide circuits (deep counters, constraints, fairness)")
    ap.add_argument("--engines", help="aig: only these engines (comma-separated, e.g. itp,itps)")
    ap.add_argument("--kinds", help="vmt: only these kinds of files (comma-separated among %s)" %
                    ", ".join(KINDS))
    args = ap.parse_args()
    lo, _, hi = args.seeds.partition("-")
    seeds = range(int(lo), int(hi or lo) + 1)
    need = {"vmt": "z3", "cnf": "cadical"}.get(args.kind)
    if need and not shutil.which(need):
        print("campaign: %s is not installed: skipped" % need)
        return 77
    camp = Campaign(args)
    start = time.time()

    # SIGTERM or ^C stops the campaign: the runs under way finish, the rest
    # are dropped, and the summary covers what ran.
    def stop(*_):
        camp.stopping = True

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    try:
        {"aig": campaign_aig, "vmt": campaign_vmt, "cnf": campaign_cnf}[args.kind](camp, seeds)
    finally:
        if camp.stopping:
            print("stopped")
        compare_verdicts(camp)
        report_slow(camp)
        shutil.rmtree(camp.work, ignore_errors=True)
    for cmd in camp.timeouts:
        print("timeout:", cmd)

    for k in sorted(camp.stats):
        print("%-40s %d" % (k, camp.stats[k]))
    print("seeds %s: %d runs in %.0f s, %d findings" % (args.seeds, camp.runs,
                                                       time.time() - start, len(camp.findings)))
    return 1 if camp.findings else 0


if __name__ == "__main__":
    sys.exit(main())
