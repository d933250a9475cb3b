#!/usr/bin/python3
"""Refinement verdicts of every engine on random deep hierarchies, with z3
as a partial oracle.

Random synchronous specifications: a tree of components DEPTH levels deep,
each composite refined by two or three subcomponents in series (the first
reads the parent's inputs, each further one its predecessor's outputs or
the parent's range input; the parent's outputs come from the last and from
one of them). Every component has a Boolean and a range input and output
(i, j, o, p) and one contract k whose formulas are those of engine-diff's
generator (full LTL in mode finite and integer; without then and
previously in mode domains).

Modes:
  finite   discrete time; the BDD engine is the reference: IC3 and auto must
           give its verdicts, bounded model checking must find every
           violation within the bound and invent none.
  domains  as finite, and hybrid time (bdd, ic3, bmc, auto) and the timed
           domain (ic3, bmc, auto) must give the discrete BDD verdicts.
  integer  the range ports integers: IC3 is the reference and must decide
           every obligation; auto must agree, bounded model checking as
           above.
  hybrid   full LTL in hybrid time, no oracle: the default engine is the
           reference (it must decide every obligation), bdd, ic3, auto and
           bmc must agree with it.

With --async the refinements are asynchronous and only the engines are
compared (the components stutter, which the z3 lassos do not model).

Every obligation of every composite is also asked of z3 on lassos of a few
states: one a lasso satisfies must be NOT OK in every engine. Every
counterexample of every engine is replayed through z3 on its obligation.

With --events and --params (mode hybrid) every component also has an
event input e, and the parameters q (Boolean) and n (a range), each
composite passing its own to every child. Seed 346400 (--depth 2,
hierarchy 0): the BDD engine filed two obligations NOT OK that the others
proved: it let an event hold while time passes, so "always (e)" had runs.
With that mended: 0 disagreements in 360 hierarchies (seeds 346600 to
346639, depth 2; 347000 to 347019, depth 3; 347400 to 347419, --async).

Seeds 380186 to 380220 (release build), twice: 2 hierarchies each, in
turn finite, domains, integer, hybrid, finite --async and hybrid --events
--params (and integer --events --params, which the script refuses), then
5 each with the turn shifted by one (hybrid --async in that place); then
every other seed, 3 each at --size 2 (finite, integer, hybrid, domains
--async): 0 disagreements in 292 hierarchies.

Seeds 380881 to 380920 (release build): 3 hierarchies each, by seed modulo
4 finite, domains, integer and hybrid, and by seed modulo 5 plain,
--async, --events, --size 1 and --params (--async --size 1 where the
script refuses --events or --params): 0 disagreements in 120 hierarchies.

Seeds 381581 to 381620 (release build): 3 hierarchies each, by seed modulo
4 finite, domains, integer and hybrid, and by seed modulo 5 plain,
--async, --events, --size 1 and --params (--async --size 1 where the
script refuses --events or --params); then 36 of these seeds again (drawn
at random before the campaign was stopped for time, partly on the revision
that switches BDD reordering on in hybrid time), 5 each with the mode
shifted by one: 0 disagreements in 300 hierarchies.

Seed 382299 (hybrid --params, hierarchy 2): the default engine, IC3 and
auto said BOUND OK on two environment obligations of T0 that the BDD
engine proves. In hybrid time those engines bound their IC3 frames by
bmc_length, left at its default of 10 here, and the proofs take 11: at
bmc_length 11 all say OK. No answer was wrong; every engine now runs at
bmc_length BOUND, as in engine-diff.

Seeds 382281 to 382320 (release build): 3 hierarchies each, by seed
modulo 4 finite, domains, integer and hybrid, and by seed modulo 5 plain,
--async, --events, --size 1 and --params (--async --size 1 where the
script refuses --events or --params); then 6 each with the mode shifted
by three and the options by two (most with every engine at bmc_length
12): 1 disagreement in 360 hierarchies, that of seed 382299 above.

Seeds 382801 to 382820 (release build): 3 hierarchies each, by seed
modulo 4 finite, domains, integer and hybrid, and by seed modulo 5 plain,
--async, --events, --size 1 and --params (--async --size 1 where the
script refuses --events or --params); then 6 each with the mode shifted
by three and the options by two: 0 disagreements in 180 hierarchies (the
slowest seed 55 s).

Seeds 383181 to 383220 and 383571 to 383600 (release build): 3
hierarchies each, by seed modulo 4 finite, domains, integer and hybrid,
and by seed modulo 5 plain, --async (--size 1 in hybrid), --events,
--size 1 and --params (--async --size 1 where the script refuses
--events or --params); then 3 each with both turns shifted by one: 0
disagreements in 420 hierarchies (the slowest seed 124 s).

Seeds 384101 to 384140 (release build): 3 hierarchies each, by seed modulo
4 finite, domains, integer and hybrid, and by seed modulo 5 plain, --async
(--size 1 in hybrid), --events, --size 1 and --params (--async --size 1
where the script refuses --events or --params); then 6 each with the
mode's turn shifted by one and the options' by four: 0 disagreements in
360 hierarchies (the slowest seed 44 s).

Seeds 385141 to 385160 (release build): 3 hierarchies each, by seed modulo
4 finite, domains, integer and hybrid, and by seed modulo 5 plain, --async
(--size 1 in hybrid), --events, --size 1 and --params (--async --size 1
where the script refuses --events or --params); then 6 each with both
turns shifted by one: 0 disagreements in 180 hierarchies (the slowest seed
99 s).

Not part of the test suite (needs z3):

    bench/tesk/tree-diff.py TESK [--mode finite|domains|integer|hybrid] [--depth D]
                            [--count N] [--seed S] [--size Z] [--async]
                            [--events] [--params] [--keep DIR]

Seeds 88076 to 88080 (release build), mode domains, 10 hierarchies each:
0 disagreements in 50 hierarchies (the slowest seed 34 s).

Seeds 386282 to 386300 (release build): 3 hierarchies each, by seed modulo
4 finite, domains, integer and hybrid, and by seed modulo 5 plain, --async
(--size 1 in hybrid), --events, --size 1 and --params (--async --size 1
where the script refuses --events or --params); then 6 each with both
turns shifted by one: 0 disagreements in 171 hierarchies (the slowest seed
36 s).

Seeds 386584 to 386602 (release build): 3 hierarchies each, by seed modulo
4 finite, domains, integer and hybrid, and by seed divided by 4 modulo 5
plain, --async, --events, --size 1 and --params (--async --size 1 where
the script refuses --events or --params); then 9 each with both turns
shifted by one, 6 each shifted by two at depth 4 and 3 each shifted by
three; then one each of the seeds ending in 5 (the first turn), 0 (the
third) and 3 and 8 (the fourth) on the sanitizer build: 0 disagreements in
399 hierarchies on the release build and 7 on the sanitizer build (the
slowest run 92 s).

Seeds 389211 to 389240 (release build): 3 hierarchies each, by seed modulo
4 finite, domains, integer and hybrid, and by seed divided by 4 modulo 5
plain, --async, --events, --size 1 and --params (--async --size 1 where the
script refuses --events or --params); then 6 each with both turns shifted
by one and 3 each shifted by two at depth 4; then the runs of 389212,
389215, 389219, 389222, 389225, 389229, 389232, 389235 and 389239 (one run
in ten, the turns in rotation) on the sanitizer build: 0 disagreements in
360 hierarchies on the release build (11,624 counterexamples replayed) and
36 on the sanitizer build (the slowest run 64 s), no sanitizer report.

Seeds 389571 to 389580 (release build), --mode hybrid --events --params, 5
hierarchies each; then 389575 on the sanitizer build: 0 disagreements in 50
hierarchies on the release build and 5 on the sanitizer build, no sanitizer
report.

Seeds 390361 to 390370 (release build), 4 hierarchies each, by seed modulo
4 integer --async, domains --depth 4, hybrid --events --async and finite
--size 2 --async; then 390365 on the sanitizer build: 0 disagreements in
40 hierarchies on the release build (4,378 counterexamples replayed) and 4
on the sanitizer build, no sanitizer report.

Seeds 390969 to 390978 (release build), 4 hierarchies each, by seed modulo
4 integer --async, domains --depth 4, hybrid --events --async and finite
--size 2 --async; and 390973 on the sanitizer build: 0 disagreements in 40
hierarchies on the release build (3,553 counterexamples replayed) and 4 on
the sanitizer build, no sanitizer report.

Seeds 391299 to 391308 (release build), 4 hierarchies each, by seed modulo
4 integer --async, domains --depth 4, hybrid --events --async and finite
--size 2 --async: 0 disagreements in 39 hierarchies on the release build
(2,200 counterexamples replayed); specification 3 of 391299 (finite --size
2 --async, 20 components) ran out of the 600 s limit in discrete time:
alone, IC3 decides it in 1.3 s and bounded model checking in 0.3 s, while
the BDD engine and auto (which takes the BDD engine for finite ports) run
past 400 s, and the build before the tenth rule past 700 s. Component
T12 alone (bench/tesk/tree-case.py --seed 391299 --hierarchy 3 --async
--size 2 --component T12) took the BDD engine past 1,500 s in the first
pass of the backward fair-state fixpoint, each iterate conjoined with the
reachable states (11,209 to 699,777 nodes); with each iterate minimised
against the reachable states instead, bdd takes 152 s to 221 s and auto
183 s (release build, a loaded machine), all four verdicts NOT OK as
with ic3.

Seeds 379251 to 379330 (release build), twice: 3 hierarchies each, by seed
modulo 4 finite, domains, integer and hybrid, and by seed modulo 5 plain,
--async, --events, --size 1 and --params (--async --size 1 where the
script refuses --events or --params); then 2 each with both turns shifted
by one: 0 disagreements in 400 hierarchies (9,083 counterexamples
replayed), no time-out (the slowest seed 279 s).

Seeds 379331 to 379450 (release build): 2 hierarchies each, by seed
modulo 4 finite, domains, integer and hybrid, and by seed modulo 5 plain,
--async, --events, --size 1 and --params (--async --size 1 where the
script refuses --events or --params); then 4 each with both turns shifted
by three; then 2 each by seed modulo 5 --size 2, --async --size 1,
--depth 4, --size 1 --depth 4 and --size 2 --async (with --events
--params in hybrid mode on odd seeds), the modes shifted by one; and
379335, 379355, ..., 379445 on the sanitizer build by the first turns: 0
disagreements in 960 hierarchies on the release build (21,857
counterexamples replayed) and 12 on the sanitizer build, no time-out (the
slowest seed 63 s), no sanitizer report.
"""
import argparse
import collections
import importlib
import os
import random
import shutil
import sys
import tempfile
import xml.etree.ElementTree as ET


sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
ed = importlib.import_module("engine-diff")

PORTS = {"i": "bool", "j": "range", "o": "bool", "p": "range"}
INPUTS = {"i": "bool", "j": "range"}
# The event and parameter inputs of --events and --params, as declared.
DECLARED = {}


def widen(mode, events, params):
    """Every component an event input and an array of events (--events),
    a Boolean and a range parameter (--params), which each composite passes
    on to its children."""
    rtype = {"hybrid": f"0..{ed.TOP}"}.get(mode, "integer")
    added = []
    if events:
        added += [("e", ed.EVENT, "    INPUT PORT e: event;\n")]
    if params:
        added += [("q", ed.PARAM_BOOL, "    PARAMETER q: boolean;\n"),
                  ("n", ed.PARAM_RANGE, f"    PARAMETER n: {rtype};\n")]
    for name, kind, line in added:
        PORTS[name] = INPUTS[name] = kind
        DECLARED[name] = line


class Node:
    def __init__(self, rng, gen, path, depth, mode):
        self.type = "system" if not path else "T" + path
        self.contract = gen.contract(PORTS, INPUTS)
        self.children = []
        if depth > 0 and (not path or rng.random() < 0.7):
            n = rng.randint(2, 3)
            self.children = [Node(rng, gen, path + str(m), depth - 1, mode) for m in range(n)]
            # Sources of the inputs of each child, in the parent's signals.
            self.sources = [{"i": "i", "j": "j"}]
            for m in range(1, n):
                self.sources.append({"i": f"c{m - 1}.o",
                                     "j": rng.choice(["j", f"c{m - 1}.p"])})
            # The parent's events and parameters reach every child.
            for sources in self.sources:
                sources.update({p: p for p in DECLARED})
            self.outputs = {"o": f"c{n - 1}.o", "p": f"c{rng.randrange(n)}.p"}

    def all(self):
        yield self
        for child in self.children:
            yield from child.all()

    def text(self, mode, asynchronous=False):
        a, g = self.contract
        kyv = f"COMPONENT {self.type}\n  INTERFACE\n" + ed.interface(
            [(p, ed.port_type(k, mode)) for p, k in PORTS.items()], INPUTS)
        kyv += "".join(DECLARED[p] for p in PORTS if p in DECLARED)
        kyv += f"    CONTRACT k\n      assume: {ed.text(a)};\n      guarantee: {ed.text(g)};\n"
        if self.children:
            kyv += "  ASYNC REFINEMENT\n" if asynchronous else "  REFINEMENT\n"
            kyv += "".join(f"    SUB c{m} : {c.type};\n" for m, c in enumerate(self.children))
            for m, sources in enumerate(self.sources):
                kyv += "".join(f"    CONNECTION c{m}.{port} := {source};\n"
                               for port, source in sources.items())
            kyv += "".join(f"    CONNECTION {port} := {source};\n"
                           for port, source in self.outputs.items())
            kyv += "    CONTRACT k REFINEDBY %s;\n" % ", ".join(
                f"c{m}.k" for m in range(len(self.children)))
        return kyv

    def obligations(self):
        """{(type, proof type, contract): formula} over the signals of this
        component's refinement, and those signals with their kinds."""
        signals = dict(INPUTS)
        for m in range(len(self.children)):
            signals[f"c{m}.o"] = "bool"
            signals[f"c{m}.p"] = "range"
        A, G = (ed.subst(f, self.outputs) for f in self.contract)
        assumption, norm = [], []
        for m, child in enumerate(self.children):
            names = dict(self.sources[m], o=f"c{m}.o", p=f"c{m}.p")
            ca, cg = (ed.subst(f, names) for f in child.contract)
            assumption.append(ca)
            norm.append(("imp", ca, cg))

        def conj(fs):
            f = ("true",)
            for g in fs:
                f = ("and", f, g)
            return f
        found = {(self.type, "implementation", "k"): ("and", conj(norm), ("not", ("imp", A, G)))}
        for m in range(len(self.children)):
            others = conj(norm[:m] + norm[m + 1:])
            found[(self.type, "environment", f"c{m}.k")] = ("and", ("and", others, A),
                                                            ("not", assumption[m]))
        return found, signals


def read_results(document):
    """{(type, proof type, contract): verdict} and the same to traces."""
    found, traces = {}, {}
    for component in ET.parse(document).getroot().iter("Component"):
        for check in component.iter("CheckResult"):
            key = (component.get("type"), check.get("proofType"), check.get("contractName"))
            found[key] = check.find("Value").get("value")
            if check.find("Trace") is not None:
                traces[key] = check.find("Trace")
    return found, traces


def read_trace(trace, signals):
    states, loops = [], []
    for n, state in enumerate(trace.findall("State")):
        values = {}
        for assignment in state.iter("Assignment"):
            name = assignment.get("variable").split(".", 1)[-1]
            if name in signals:
                values[name] = ed.value_of(assignment.get("value"))
        states.append(values)
        if state.get("startLoop") == "true":
            loops.append(n)
    return states, loops


def run_engines(tesk, work, domain, engines, options=""):
    """{engine: (verdicts, traces)} of tesk_check_refinement with OPTIONS,
    or an error text."""
    # The hybrid engines bound their IC3 frames by bmc_length, whose default
    # (10) falls short of proofs that the BDD engine makes at once: every
    # engine gets the bound of bounded model checking.
    script = f"set bmc_length {ed.BOUND}\n"
    for engine in engines:
        out = os.path.join(work, f"r-{engine}.xml")
        if os.path.exists(out):
            os.remove(out)
        bound = f" -k {ed.BOUND}" if engine == "bmc" else ""
        algorithm = "" if engine == "default" else f" -a {engine}"
        script += (f"tesk_check_refinement -i s.kyv{options}{algorithm}{bound} -f xml_no_text"
                   f" -o r-{engine}.xml\nreset\nset bmc_length {ed.BOUND}\n")
    try:
        run = ed.run_script(tesk, work, domain, "s.cmd", script)
    except Exception as error:  # a time-out
        return f"tesk ran out of time ({domain}: {error})"
    results = {}
    for engine in engines:
        out = os.path.join(work, f"r-{engine}.xml")
        if run.returncode != 0 or not os.path.exists(out):
            return f"tesk failed ({domain}, status {run.returncode}):\n{run.stderr[-3000:]}"
        try:
            results[engine] = read_results(out)
        except ET.ParseError as error:
            return f"{domain} {engine}: the result does not parse ({error})"
    return results


def lasso_check(z3, obligations, keys, signals, runs, lasso_mode, tally, problems,
                name=lambda key: key, who=lambda domain, engine: f"{domain} {engine}",
                label=None, prefix=""):
    """z3 decides the obligations KEYS on short lassos over SIGNALS: one a
    lasso satisfies must be NOT OK for every engine of RUNS ({domain:
    {engine: (verdicts, traces)}}); every counterexample printed is
    replayed on its obligation. Returns z3's answers, in the order of KEYS."""
    label = label or (lambda domain, engine, key: f"{who(domain, engine)} {name(key)}")
    sat = with_signals(signals, lambda: ed.lasso_satisfiable(
        z3, [obligations[k] for k in keys], ed.LONGEST, lasso_mode))
    for key, s in zip(keys, sat):
        tally[prefix + "z3 sat"] += s
        for domain, found in runs.items():
            for engine, (verdicts, _) in found.items():
                if s and verdicts.get(key) != "NOT_OK":
                    problems.append(f"z3: a short lasso violates {name(key)}, "
                                    f"{who(domain, engine)} says {verdicts.get(key)}")
    cases, labels = [], []
    for domain, found in runs.items():
        for engine, (_, traces) in found.items():
            for key in keys:
                if key in traces:
                    states, loops = read_trace(traces[key], signals)
                    # Time passing is not checked here.
                    cases.append((obligations[key], states, loops, [None] * len(states), False))
                    labels.append(label(domain, engine, key))
    why = with_signals(signals, lambda: ed.lasso_violations(z3, cases, lasso_mode))
    for text, w in zip(labels, why):
        tally[prefix + "counterexamples replayed"] += 1
        if w is not None:
            problems.append(f"{text}: {w}")
    return sat


def with_signals(signals, action):
    """ACTION run with engine-diff's lasso signals set to SIGNALS."""
    saved = dict(ed.SIGNALS)
    ed.SIGNALS.clear()
    ed.SIGNALS.update(signals)
    try:
        return action()
    finally:
        ed.SIGNALS.clear()
        ed.SIGNALS.update(saved)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--mode", default="finite",
                        choices=["finite", "domains", "integer", "hybrid"])
    parser.add_argument("--async", dest="asynchronous", action="store_true")
    parser.add_argument("--depth", type=int, default=3)
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--size", type=int, default=0,
                        help="formulas deeper, ranges wider (see engine-diff)")
    parser.add_argument("--keep")
    ed.add_port_options(parser)
    args = parser.parse_args()
    if (args.events or args.params) and args.mode != "hybrid":
        parser.error("--events and --params take mode hybrid")
    z3 = shutil.which("z3")
    if z3 is None:
        print("z3 is not installed: skipped")
        return 77
    if args.size > 0:
        ed.TOP = 3 + 2 * args.size
    widen(args.mode, args.events, args.params)
    tesk = os.path.abspath(args.tesk)
    rng = random.Random(args.seed)
    integer = args.mode == "integer"
    lasso_mode = "integer" if integer else "finite"
    tally = collections.Counter()
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            gen = ed.Generator(rng, "domains" if args.mode == "domains" else args.mode,
                               False, args.size)
            root = Node(rng, gen, "", args.depth, args.mode)
            kyv = "".join(node.text(args.mode, args.asynchronous) for node in root.all())
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            problems = []
            reference_engine = "ic3" if integer else "bdd"
            engines = ["ic3", "bmc", "auto"] if integer else ["bdd", "ic3", "bmc", "auto"]
            first = "discrete"
            if args.mode == "hybrid":
                reference_engine, first = "default", "hybrid"
                engines = ["default"] + engines
            runs = {first: run_engines(tesk, work, first, engines)}
            if args.mode == "domains":
                runs["hybrid"] = run_engines(tesk, work, "hybrid", ["bdd", "ic3", "bmc", "auto"])
                runs["timed"] = run_engines(tesk, work, "timed", ["ic3", "bmc", "auto"])
            for domain, found in list(runs.items()):
                if isinstance(found, str):
                    problems.append(found)
                    del runs[domain]
            if first in runs:
                reference = runs[first][reference_engine][0]
                for key, got in reference.items():
                    tally[got] += 1
                    if (integer or args.mode == "hybrid") and got not in ("OK", "NOT_OK"):
                        problems.append(f"reference {reference_engine} {key}: {got}")
                for domain, found in runs.items():
                    for engine, (verdicts, _) in found.items():
                        if (domain, engine) == (first, reference_engine):
                            continue
                        if set(verdicts) != set(reference):
                            problems.append(f"{domain} {engine}: checks {sorted(set(verdicts) ^ set(reference))} differ")
                        for key, want in reference.items():
                            got = verdicts.get(key)
                            if got not in ed.allowed(engine, want, False):
                                problems.append(f"{domain} {engine} {key}: {got}, reference {want}")
                # z3 on each composite's obligations, and the traces replayed.
                for node in root.all():
                    if not node.children or args.asynchronous or args.mode == "hybrid":
                        continue
                    obligations, signals = node.obligations()
                    lasso_check(z3, obligations, list(obligations), signals, runs, lasso_mode,
                                tally, problems)
            if problems:
                failures += 1
            ed.report(problems, n, args, kyv, "t")
    print(f"{args.count} hierarchies ({args.mode}, depth {args.depth}), "
          f"{dict(sorted(tally.items()))}, {failures} with disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
