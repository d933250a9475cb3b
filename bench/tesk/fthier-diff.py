#!/usr/bin/env python3
"""Fault trees of random contract hierarchies against a flat oracle.

Random architectures of Boolean parts: leaves (relay, inverter, and, or,
two-of-three voter, a part that assumes its input high), at times the
leaves of one type as an array of instances, and composite pairs (two
relays in series or in parallel, or two of the assuming parts in series,
refined again), wired as a random acyclic network, mostly a chain, from
the inputs x0, x1 to the output y; the
system's contract "pass" assumes nothing, x0 or x0 | x1 always, and
guarantees that y always is the network's function of the inputs. Now and
then a second system contract "aux" over another output is refined by
part of the same instances, so that subcontracts refine two contracts.

The oracle, per set S of failed leaves (and of the system's environments):
is there a behaviour where every leaf not in S keeps its contract
(always A -> always G), the system's assumptions hold (each unless its
environment failed) and y leaves the function once? A stateless network: a behaviour is a set of
valuations, so it suffices that some valuation breaks the guarantee and
each leaf whose assumption is to be broken has its own valuation doing so,
all of them keeping the guarantees of the other leaves.

The top event of the written model, brute-forced over its basic faults in
Python, must hold on every failing S (a fault tree may add failures the
hierarchy's contracts cannot rule out, never miss one); the sets where it
holds but the oracle finds no failure are counted, not failed, as the
intermediate contracts may abstract.

A top event that holds with no failure at all where the oracle finds
none fails the case: the parts' refinements all hold, so nothing but the
system's own refinement could fail without a failure.

Found with it before the fixes (seed 342816, 150 specifications: 2 fail
with no failure; seed 342831, 60 with arrays of one leaf type: 5 fail): a
subcontract refining both system contracts took the first refinement's
environment region for the second (and the last stored replaced the
first), and the elements of an array of instances lost their index in the
event names.

Seeds 346750 to 346799 and 347700 to 347719 (1,700 specifications,
615,648 failure sets): 0 problems; 4,905 sets beyond the oracle.

Seeds 349901 (20 specifications), 349911 (40), 349931 (40), 349941
(60), 349952 (60) and 349981 (40), every run by the release build and
by a clang build with the undefined-behaviour checks, outputs compared:
0 problems, the builds' outputs alike; 89,808 failure sets, 795 beyond
the oracle.

Seeds 380481 to 380505 (release build), twice: 3 specifications each,
then 8 each: 0 problems in 275 specifications.

Seeds 380921 to 380940 (release build): 5 specifications each: 0 problems
in 100 specifications.

Seeds 381621 to 381640 (release build): 5 specifications each; then 18 of
these seeds again (drawn at random before the campaign was stopped for
time, partly on the revision that switches BDD reordering on in hybrid
time), 8 each: 0 problems in 244 specifications.

Seeds 382321 to 382340 (release build): 5 specifications each; then 10
each: 0 problems in 300 specifications.

Seeds 383221 to 383240 (release build): 5 specifications each; then 10
each: 0 problems in 300 specifications.

Seeds 384141 to 384165 (release build): 5 specifications each; then 10
each: 0 problems in 375 specifications.

Seeds 385101 to 385120 (release build): 5 specifications each; then 10
each: 0 problems in 300 specifications (109,800 failure sets, 555 beyond
the oracle).

Seeds 386413 to 386431 (release build): 18 specifications each (runs of 6
and 12 drew the first of them again), then 2 each of the seeds ending in
5, 0, 3 and 8 on the sanitizer build: 0 problems in 342 specifications on
the release build and 14 on the sanitizer build.

Seeds 386941 to 386980 (release build): 6 specifications each, then 12
each; then 6 each of the seeds ending in 5 on the sanitizer build: 0
problems in 720 specifications on the release build (243,312 failure
sets, 1,350 beyond the oracle) and 24 on the sanitizer build.

Seeds 387341 to 387380 (release build): 6 specifications each; then 6 each
of 387345 and 387365 on the sanitizer build: 0 problems in 240
specifications on the release build (67,056 failure sets, 546 beyond the
oracle) and 12 on the sanitizer build.

Seeds 387816 to 387840 (release build): 6 specifications each; then 6 each
of 387825 and 387835 on the sanitizer build: 0 problems in 150
specifications on the release build (52,392 failure sets, 168 beyond the
oracle) and 12 on the sanitizer build.

Seeds 388421 to 388440 (release build): 6 specifications each; then 6 each
of 388425 and 388435 on the sanitizer build: 0 problems in 120
specifications on the release build (55,320 failure sets, 438 beyond the
oracle) and 12 on the sanitizer build.

Seeds 389331 to 389340 (release build): 6 specifications each; then 6 of
389335 on the sanitizer build: 0 problems in 60 specifications on the
release build (22,992 failure sets, 597 beyond the oracle) and 6 on the
sanitizer build, no sanitizer report.

Not part of the test suite:

  bench/tesk/fthier-diff.py TESK [--count N] [--seed S] [--engines bdd,bmc,ic3] [--keep DIR]

Seeds 389551 to 389560 (release build), 5 specifications each; then 389555
on the sanitizer build: 0 problems in 50 specifications on the release
build and 5 on the sanitizer build, no sanitizer report.

Seeds 390341 to 390350 (release build), 5 specifications each with
--engines bdd,bmc,ic3; then 390611 to 390615, 8 each with the default
engines; and 390345 on the sanitizer build: 0 problems in 90
specifications on the release build and 5 on the sanitizer build, no
sanitizer report.

Seeds 390949 to 390958 (release build), 5 specifications each, with
--engines bdd,bmc,ic3 on odd seeds and the default engines on even ones;
and 390953 on the sanitizer build: 0 problems in 50 specifications on the
release build and 5 on the sanitizer build, no sanitizer report.

Seeds 391171 to 391180 (release build), 5 specifications each, with
--engines bdd,bmc,ic3 on odd seeds and the default engines on even ones: 0
problems in 50 specifications on the release build.

Seeds 391431 to 391460 (release build), 5 specifications each, with
--engines bdd,bmc,ic3 on odd seeds and the default engines on even ones;
then 10 each with the default engines on odd seeds; then 5 each with
--engines bdd,bmc,ic3 on even seeds; and 391445 on the sanitizer build: 0
problems in 600 specifications (192,504 failure sets) on the release
build and 5 on the sanitizer build, no sanitizer report.
"""
import argparse
import itertools
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

LEAVES = {
    # type: (inputs, assumption over inputs or None, function)
    "Relay": (["inp"], None, lambda v: v["inp"]),
    "Inv": (["inp"], None, lambda v: not v["inp"]),
    "And2": (["a", "b"], None, lambda v: v["a"] and v["b"]),
    "Or2": (["a", "b"], None, lambda v: v["a"] or v["b"]),
    "Maj3": (["a", "b", "c"], None,
             lambda v: (v["a"] and v["b"]) or (v["a"] and v["c"]) or (v["b"] and v["c"])),
    "Hold": (["inp"], "inp", lambda v: True),
}
TEXT = {
    "Relay": "outp <-> inp", "Inv": "outp <-> !inp", "And2": "outp <-> (a & b)",
    "Or2": "outp <-> (a | b)", "Maj3": "outp <-> ((a & b) | (a & c) | (b & c))", "Hold": "outp",
}


def leaf_kyv(t):
    ins, assume, _ = LEAVES[t]
    lines = [f"COMPONENT {t}", "  INTERFACE"]
    lines += [f"    INPUT PORT {i}: boolean;" for i in ins]
    lines += ["    OUTPUT PORT outp: boolean;", "    CONTRACT pass",
              f"      assume: {'always ' + assume if assume else 'true'};",
              f"      guarantee: always ({TEXT[t]});"]
    return lines


def pair_kyv(series, op):
    if op == "hold":
        return "HoldSeries", [
            "COMPONENT HoldSeries", "  INTERFACE", "    INPUT PORT inp: boolean;",
            "    OUTPUT PORT outp: boolean;", "    CONTRACT pass", "      assume: always inp;",
            "      guarantee: always outp;", "  REFINEMENT", "    SUB a : Hold;", "    SUB b : Hold;",
            "    CONNECTION a.inp := inp;", "    CONNECTION b.inp := a.outp;",
            "    CONNECTION outp := b.outp;", "    CONTRACT pass REFINEDBY a.pass, b.pass;"]
    name = "Series" if series else ("ParOr" if op == "|" else "ParAnd")
    lines = [f"COMPONENT {name}", "  INTERFACE", "    INPUT PORT inp: boolean;",
             "    OUTPUT PORT outp: boolean;", "    CONTRACT pass", "      assume: true;",
             "      guarantee: always (outp <-> inp);", "  REFINEMENT",
             "    SUB a : Relay;", "    SUB b : Relay;", "    CONNECTION a.inp := inp;"]
    if series:
        lines += ["    CONNECTION b.inp := a.outp;", "    CONNECTION outp := b.outp;"]
    else:
        lines += ["    CONNECTION b.inp := inp;", f"    CONNECTION outp := a.outp {op} b.outp;"]
    lines.append("    CONTRACT pass REFINEDBY a.pass, b.pass;")
    return name, lines


class Spec:
    def __init__(self, rng):
        self.instances = []  # (name, type, {port: signal})
        self.pairs = {}      # pair type -> (series, op)
        signals = ["x0", "x1"]

        def pick(j):
            # Mostly a chain: the output then depends on the earlier parts,
            # and a second contract's parts are often the first one's too.
            if j == 0 and len(signals) > 2 and rng.random() < 0.7:
                return signals[-1]
            return rng.choice(signals)

        favourite = rng.choice(list(LEAVES))  # makes arrays of one type likelier
        for k in range(rng.randint(2, 5)):
            name = f"u{k}"
            if rng.random() < 0.25:
                series = rng.random() < 0.5
                op = rng.choice(["|", "&", "hold"])
                series = series or op == "hold"
                t, _ = pair_kyv(series, op)
                self.pairs[t] = (series, op)
                self.instances.append((name, t, {"inp": pick(0)}))
            else:
                t = favourite if rng.random() < 0.5 else rng.choice(list(LEAVES))
                ins = LEAVES[t][0]
                self.instances.append((name, t, {i: pick(j) for j, i in enumerate(ins)}))
            signals.append(f"{name}.outp")
        # Now and then the instances of one leaf type become an array g.
        self.array = None
        counts = {}
        for _, t, _ in self.instances:
            counts[t] = counts.get(t, 0) + 1
        grouped = [t for t, c in counts.items() if c >= 2 and t in LEAVES]
        if grouped and rng.random() < 0.4:
            t = rng.choice(grouped)
            renamed, k = {}, 0
            for name, tt, _ in self.instances:
                if tt == t:
                    renamed[name] = f"g[{k}]"
                    k += 1
            self.array = (t, k)

            def rename(sig):
                head, _, port = sig.partition(".")
                return f"{renamed.get(head, head)}.{port}" if port else sig

            self.instances = [(renamed.get(n, n), tt, {p: rename(v) for p, v in c.items()})
                              for n, tt, c in self.instances]
            signals = [rename(v) for v in signals]
        self.y = signals[-1]
        self.aux = None
        if len(self.instances) >= 2 and rng.random() < 0.7:
            self.aux = rng.choice(signals[2:-1] or signals[2:])
        self.assume = rng.choice([None, "x0", "(x0 | x1)"])
        self.aux_assume = rng.choice([None, "x0", "(x0 | x1)"])
        self.aux_first = rng.random() < 0.5  # the order the contracts are analysed in

    def nominal(self, inputs):
        """Every signal's nominal value."""
        v = dict(inputs)
        for name, t, conn in self.instances:
            args = {p: v[s] for p, s in conn.items()}
            fn = LEAVES[t][2] if t in LEAVES else (
                (lambda a: True) if t == "HoldSeries" else (lambda a: a["inp"]))
            v[f"{name}.outp"] = fn(args)
        return v

    def cone(self, signal):
        """The instances the signal depends on."""
        if signal in ("x0", "x1"):
            return set()
        name = signal.split(".")[0]
        conn = next(c for n, _, c in self.instances if n == name)
        res = {name}
        for s in conn.values():
            res |= self.cone(s)
        return res

    def function_text(self, signal):
        """The signal as a formula over x0, x1: the guarantee's right side."""
        rows = []
        for x0, x1 in itertools.product([False, True], repeat=2):
            if self.nominal({"x0": x0, "x1": x1})[signal]:
                rows.append(f"({'' if x0 else '!'}x0 & {'' if x1 else '!'}x1)")
        return " | ".join(rows) if rows else "FALSE"

    def kyv(self):
        lines = ["COMPONENT system", "  INTERFACE", "    INPUT PORT x0: boolean;",
                 "    INPUT PORT x1: boolean;", "    OUTPUT PORT y: boolean;"]
        if self.aux:
            lines.append("    OUTPUT PORT z: boolean;")
        contracts = [["    CONTRACT pass",
                      f"      assume: {'always ' + self.assume if self.assume else 'true'};",
                      f"      guarantee: always (y <-> ({self.function_text(self.y)}));"]]
        refinements = ["    CONTRACT pass REFINEDBY " +
                       ", ".join(f"{n}.pass" for n, _, _ in self.instances) + ";"]
        if self.aux:
            contracts.append([
                "    CONTRACT aux",
                f"      assume: {'always ' + self.aux_assume if self.aux_assume else 'true'};",
                f"      guarantee: always (z <-> ({self.function_text(self.aux)}));"])
            refinements.append("    CONTRACT aux REFINEDBY " +
                               ", ".join(f"{n}.pass" for n in sorted(self.cone(self.aux))) + ";")
            if self.aux_first:
                contracts.reverse()
                refinements.reverse()
        for c in contracts:
            lines += c
        lines.append("  REFINEMENT")
        lines += [f"    SUB {n} : {t};" for n, t, _ in self.instances if "[" not in n]
        if self.array:
            lines.append(f"    SUB g : array ({self.array[1]}) of {self.array[0]};")
        for n, _, conn in self.instances:
            lines += [f"    CONNECTION {n}.{p} := {s};" for p, s in conn.items()]
        lines.append(f"    CONNECTION y := {self.y};")
        if self.aux:
            lines.append(f"    CONNECTION z := {self.aux};")
        lines += refinements
        used = {t for _, t, _ in self.instances if t in LEAVES} | {"Relay"}
        if "HoldSeries" in self.pairs:
            used.add("Hold")
        for t in sorted(used):
            lines += leaf_kyv(t)
        for t, (series, op) in sorted(self.pairs.items()):
            lines += pair_kyv(series, op)[1]
        return "\n".join(lines) + "\n"

    def leaves(self):
        """The flat leaves: (event, inputs as signals, assumption, function,
        output signal); a pair's relays feed its output through the op."""
        res = []
        for n, t, conn in self.instances:
            if t in LEAVES:
                ins, assume, fn = LEAVES[t]
                res.append((f"system.{n}.pass-FAILURE_O", conn, assume, fn, f"{n}.outp", t))
            else:
                series, op = self.pairs[t]
                part = "Hold" if op == "hold" else "Relay"
                ins, assume, fn = LEAVES[part]
                res.append((f"system.{n}.a.pass-FAILURE_O", {"inp": conn["inp"]}, assume, fn,
                            f"{n}.a", part))
                src = f"{n}.a" if series else conn["inp"]
                res.append((f"system.{n}.b.pass-FAILURE_O", {"inp": src}, assume, fn,
                            f"{n}.b", part))
        return res

    def valuations(self):
        """Every valuation of the inputs and the leaves' outputs, with the
        derived signals (pair outputs) filled in."""
        leaves = self.leaves()
        outs = [lf[4] for lf in leaves]
        for bits in itertools.product([False, True], repeat=2 + len(outs)):
            v = {"x0": bits[0], "x1": bits[1]}
            v.update(zip(outs, bits[2:]))
            for n, t, conn in self.instances:
                if t in self.pairs:
                    series, op = self.pairs[t]
                    if series:
                        v[f"{n}.outp"] = v[f"{n}.b"]
                    else:
                        a, b = v[f"{n}.a"], v[f"{n}.b"]
                        v[f"{n}.outp"] = (a or b) if op == "|" else (a and b)
            yield v

    def oracle(self):
        """The failing sets of "pass" over the system's environment and the
        leaves, as frozensets of event names."""
        leaves = self.leaves()
        vals = list(self.valuations())
        env = "system.pass-FAILURE_I"

        def holds(lf, v):
            args = {p: v[s] for p, s in lf[1].items()}
            return v[lf[4]] == lf[3](args)

        def assumed(lf, v):
            return lf[2] is None or v[lf[1][lf[2]]]

        def meets(assume, v):
            if assume is None:
                return True
            return v["x0"] if assume == "x0" else (v["x0"] or v["x1"])

        # The other contract's environment is an event of the tree too,
        # where the two refinements share parts: a behaviour without it
        # keeps that assumption as well.
        aux_env = "system.aux-FAILURE_I" if self.aux and self.aux_assume else None

        def sys_ok(v, failed):
            return ((env in failed or meets(self.assume, v)) and
                    (aux_env is None or aux_env in failed or meets(self.aux_assume, v)))

        def breaks(v):
            return v[self.y] != self.nominal({"x0": v["x0"], "x1": v["x1"]})[self.y]

        events = [env] + ([aux_env] if aux_env else []) + [lf[0] for lf in leaves]
        failing = []
        for bits in itertools.product([False, True], repeat=len(events)):
            failed = {e for e, b in zip(events, bits) if b}
            keep = [lf for lf in leaves if lf[0] not in failed]
            assumptions = [lf for lf in keep if lf[2] is not None]
            found = False
            for fbits in itertools.product([False, True], repeat=len(assumptions)):
                freed = {lf[0] for lf, b in zip(assumptions, fbits) if b}
                good = [v for v in vals if sys_ok(v, failed) and
                        all(holds(lf, v) for lf in keep if lf[0] not in freed)]
                if not any(breaks(v) for v in good):
                    continue
                if all(any(not assumed(lf, v) for v in good) for lf in assumptions
                       if lf[0] in freed):
                    found = True
                    break
            if found:
                failing.append(frozenset(failed))
        return events, failing


def evaluate(model, top, assignment):
    """The top event of the written model under the basic faults' values."""
    defines = dict(re.findall(r"^  (\S+) := (.*);$", model, re.M))
    memo = {}

    def value(name):
        if name in assignment:
            return assignment[name]
        if name not in memo:
            text = defines[name]
            expr = re.sub(r"[A-Za-z_][\w.\[\]#-]*", lambda m: tok(m.group(0)), text)
            expr = expr.replace("&", " and ").replace("|", " or ").replace("!", " not ")
            memo[name] = eval(expr, {"v": value})
        return memo[name]

    def tok(t):
        if t == "TRUE":
            return "True"
        if t == "FALSE":
            return "False"
        return f"v({t!r})"

    return value(top)


def run_tree(tesk, work, engine):
    with open(os.path.join(work, "ft.cmd"), "w") as f:
        f.write(f"set on_failure_script_quits 1\ntesk_compute_fault_tree -a {engine} -i s.kyv\n"
                "quit\n")
    for name in os.listdir(work):
        if name.endswith("model.smv"):
            os.remove(os.path.join(work, name))
    return subprocess.run([tesk, "-tesk-discrete-time", "-quiet", "-source", "ft.cmd"], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--engines", default="bdd,bmc,ic3")
    parser.add_argument("--keep")
    parser.add_argument("--verbose", action="store_true", help="list the sets beyond the oracle")
    args = parser.parse_args()
    tesk = os.path.abspath(args.tesk)
    rng = random.Random(args.seed)
    bad = spurious_total = sets_total = 0
    for n in range(args.count):
        spec = Spec(rng)
        events, failing = spec.oracle()
        problems = []
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(spec.kyv())
            for engine in args.engines.split(","):
                run = run_tree(tesk, work, engine)
                path = os.path.join(work, "system.pass-FAILURE_O-model.smv")
                if run.returncode != 0 or not os.path.exists(path):
                    problems.append(f"-a {engine}: status {run.returncode}: {run.stderr[-1500:]}")
                    continue
                model = open(path).read()
                basics = re.findall(r"^  (\S+) : boolean;$", model, re.M)
                unknown = [b for b in basics if b not in events]
                if unknown:
                    problems.append(f"-a {engine}: basic faults {unknown} are no leaf events")
                    continue
                spurious = 0
                for bits in itertools.product([False, True], repeat=len(events)):
                    failed = frozenset(e for e, b in zip(events, bits) if b)
                    top = evaluate(model, "system.pass-FAILURE_O", {e: e in failed for e in events})
                    sets_total += 1
                    if failed in failing and not top:
                        problems.append(f"-a {engine}: misses the failing set {sorted(failed)}")
                        break
                    aux_free = frozenset(e for e in events if e == "system.aux-FAILURE_I")
                    if top and not failed and failed not in failing and aux_free not in failing:
                        # The pairs' refinements hold: without a failure only the
                        # system's own refinement can fail, which the oracle asks
                        # (the tree of pass need not name aux's environment).
                        problems.append(f"-a {engine}: fails with no failure")
                        break
                    if top and failed not in failing:
                        spurious += 1
                        if args.verbose:
                            print(f"{n} -a {engine}: beyond the oracle {sorted(failed)}")
                spurious_total += spurious
            if problems and args.keep:
                os.makedirs(args.keep, exist_ok=True)
                shutil.copy(os.path.join(work, "s.kyv"),
                            os.path.join(args.keep, f"h{args.seed}_{n}.kyv"))
        for p in problems:
            print(f"FAIL {n}: {p}")
        if problems:
            print(spec.kyv())
        bad += bool(problems)
        print(f"done {n}: {len(problems)} problems", flush=True)
    print(f"{args.count} specifications (seed {args.seed}), {sets_total} failure sets, "
          f"{spurious_total} beyond the oracle, {bad} with problems")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
