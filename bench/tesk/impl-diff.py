#!/usr/bin/python3
"""Implementation checks of leaf components against every engine, with z3
as a partial oracle.

Random leaves (engine-diff's components TA and TB with their random
contracts) get random SMV implementations: each output starts at a chosen
value or anywhere, and moves by a case distinction over the current ports
(and the inputs' next values) to a term or, now and then, to either of two
values. The same implementation is also written as a formula I (its initial
values, and always its next-state relation), so the contract holds on it
exactly when I & A & !G has no run.

Modes: finite (range ports 0..TOP; the BDD engine is the reference, IC3
and auto must agree, bounded model checking must find every violation
within the bound and invent none), word (the same over unsigned words),
integer and real (IC3 is the reference and must decide every check; auto
must agree, bmc as above), hybrid (finite ports in hybrid time, the leaves
written in zemo; no oracle: the default engine must decide every check and
ic3, auto and bmc agree with it; the BDD engine takes no real time, bmc no
past operators there).

z3 decides I & A & !G on lassos of a few states: one a lasso satisfies must
be NOT OK in every engine. Every counterexample of every engine is replayed
through z3 on I & A & !G.

The system gets a random contract too, checked on the composition of both
leaves (tesk_check_composite_impl -M): I is then the conjunction of the
leaves' formulas over the system's signals.

Seed 50010 (word, integer and real, 8 leaves each): IC3 and bounded model
checking failed on next(x) := case ... {a, b} ... esac over infinite-state
leaves (a Boolean choice did not encode; an integer one printed a type
error), and so did the receptiveness check; after the fix 0 disagreements
there and in 100 specifications of size 1 (integer, seed 51000).

Seed 70031 (real, size 2, specification 21): IC3 answered BOUND OK where
bounded model checking shows a lasso of 18 states, past the default
k-liveness bound of 10 that also bounds IC3's lasso search; with -l as
high as -k it finds the counterexample.

Seeds 380101 to 380150 (release build), twice: 3 specifications each,
by seed modulo 5 finite, hybrid, integer, real and word (--size 1 for
every other five), then 8 each with the rotation shifted by one; then
every other seed, 4 each at --size 2: 0 disagreements in 650
specifications.

Seeds 380801 to 380830 (release build): 5 specifications each, by seed
modulo 5 finite, hybrid, integer, real and word: 0 disagreements in 150
specifications.

Seeds 381501 to 381530 (release build): 5 specifications each, by seed
modulo 5 finite, hybrid, integer, real and word; then 24 of these seeds
again (drawn at random before the campaign was stopped for time, partly on
the revision that switches BDD reordering on in hybrid time), 8 each with
the turn shifted by one: 0 disagreements in 342 specifications.

Seeds 382201 to 382230 (release build): 5 specifications each, by seed
modulo 5 finite, hybrid, integer, real and word; then 10 each with the
turn shifted by two: 0 disagreements in 450 specifications.

Seeds 383101 to 383130 (release build): 5 specifications each, by seed
modulo 5 finite, hybrid, integer, real and word; then 10 each with the
turn shifted by one: 1 disagreement in 450 specifications, explained.
Seed 383111 (integer, second pass, specification 9): IC3 says BOUNDED OK
to the system's contract on the composed leaves, a guarantee "in the
future (... | y1 >= 0)" that holds because TB's p climbs by two from any
value, but TB gives p no initial value: the climb is as long as p is
negative, and k-liveness, which bounds IC3's lasso search, proves no
eventuality with unbounded waits (BOUNDED OK at -k 100 -l 100 too). With
init(p) := -7 IC3 says OK.

Seeds 384001 to 384040 (release build): 5 specifications each, by seed
modulo 5 finite, hybrid, integer, real and word; then 10 each with the
turn shifted by one: 0 disagreements in 600 specifications.

Seeds 385321 to 385350 (release build): 5 specifications each, by seed
modulo 5 finite, hybrid, integer, real and word; then 10 each with the
turn shifted by one: 1 disagreement in 450 specifications, explained.
Seed 385341 (integer, second pass, specification 2): IC3 says BOUND_OK to
TB.k, a guarantee "historically (in the future (in the past (p >= i)))"
that fails only where p >= i never holds; TB starts p at 3 below the
assumed i > 4 and sets next(p) to i, so p >= i never holds exactly when i
climbs at every step, forever: the contract is violated, but by no lasso
over the integers, and IC3's lasso search cannot show it.

Seeds 385006 to 385030 (release build): 5 specifications each, by seed
modulo 5 finite, hybrid, integer, real and word; then 10 each with the
turn shifted by one: 0 disagreements in 375 specifications.

Seeds 385651 to 385680 (release build), after the SMT IC3's preimage
began to project only the step literals its transition needs, modes
integer and real only: 5 specifications each, integer for the even seeds
and real for the odd; then 10 each the other way round; then 10 each
--size 1, integer for the even seeds; and 385651, 385661 and 385671 on
the sanitizer build, 2 each in mode integer: 1 disagreement in 756
specifications, explained, no sanitizer report. Seed 385654 (integer,
--size 1, specification 4): IC3 says BOUND_OK to TA.k, whose guarantee
comes down to "always in the future (q = o)": TA keeps q and lets o climb
by two while it is below 5, then sets it to q, but gives q no initial
value, so o meets q again after a climb as long as q is negative, and
k-liveness proves no eventuality with unbounded waits. With init(q) := -7
IC3 says OK.

Seeds 386191 to 386208 (release build): 5 specifications each, by seed
modulo 5 finite, hybrid, integer, real and word; then 10 each with the
turn shifted by one: 0 disagreements in 270 specifications.

Seeds 386451 to 386469 (release build): 6 specifications each, by seed
modulo 5 finite, word, integer, real and hybrid; then 18 each with the
turn shifted by one, 12 each shifted by two and 6 each shifted by three;
then 2 each of the seeds ending in 5 (the first turn), 0 (the third) and 3
and 8 (the fourth) on the sanitizer build: 0 disagreements in 798
specifications on the release build and 14 on the sanitizer build.

Seeds 387021 to 387060 (release build): 6 specifications each, by seed
modulo 5 finite, word, integer, real and hybrid; then 12 each with the
turn shifted by one; then 6 each of the seeds ending in 5 (the first
turn) on the sanitizer build: 1 disagreement in 720 specifications on the
release build and none in 24 on the sanitizer build, explained. Seed
387022 (real, second pass, specification 7): IC3 says BOUND_OK to the
system's c, whose guarantee comes down to "in the future always (y1 >=
1)": TB gives p no initial value and lets it climb by one while it is at
most 1, so p reaches 1 or 2 for good only after as many steps as its
start lies below, the unbounded wait of 385654 again (with init(p) := -7
IC3 says OK to TB.k's "in the future (always (p >= 1))").

Seeds 387421 to 387460 (release build): 6 specifications each, by seed plus
one modulo 5 finite, word, integer, real and hybrid; then 6 each of 387425
and 387445 on the sanitizer build: 0 disagreements in 240 specifications on
the release build and 12 on the sanitizer build.

Seeds 387731 to 387760 (release build): 6 specifications each, by seed plus
one modulo 5 finite, word, integer, real and hybrid; then 6 each of 387735,
387745 and 387755 on the sanitizer build: 0 disagreements in 180
specifications on the release build (1,102 counterexamples replayed) and 18
on the sanitizer build.

Seeds 388346 to 388370 (release build): 6 specifications each, by seed plus
one modulo 5 finite, word, integer, real and hybrid; then 6 each of 388355
and 388365 on the sanitizer build: 0 disagreements in 150 specifications on
the release build (934 counterexamples replayed) and 12 on the sanitizer
build.

Seeds 389311 to 389320 (release build): 6 specifications each, by seed plus
one modulo 5 finite, word, integer, real and hybrid; then 6 of 389315 on
the sanitizer build: 0 disagreements in 60 specifications on the release
build (407 counterexamples replayed) and 6 on the sanitizer build, no
sanitizer report.

Not part of the test suite (needs z3):

    bench/tesk/impl-diff.py TESK [--mode finite|word|integer|real|hybrid] [--count N]
                            [--seed S] [--size Z] [--keep DIR]

Seeds 389591 to 389600 (release build), --mode hybrid, 5 specifications
each; then 389595 on the sanitizer build: 0 disagreements in 50
specifications on the release build and 5 on the sanitizer build, no
sanitizer report.

Seeds 390381 to 390390 (release build), 5 specifications each, real on odd
seeds and word on even ones; then 390601 to 390605, 8 each, integer on odd
seeds and hybrid on even ones; and 390385 on the sanitizer build: 0
disagreements in 90 specifications on the release build (537
counterexamples replayed) and 5 on the sanitizer build, no sanitizer
report.

Seeds 390989 to 390998 (release build), 5 specifications each, by seed
modulo 5 integer, hybrid, real, word and finite; and 390993 on the
sanitizer build: 0 disagreements in 50 specifications on the release build
(264 counterexamples replayed) and 5 on the sanitizer build, no sanitizer
report.

Seeds 391201 to 391210 (release build), 5 specifications each, by seed
modulo 5 integer, hybrid, real, word and finite: 0 disagreements in 50
specifications on the release build (307 counterexamples replayed).

Seeds 391486 to 391515 (release build), 5 specifications each, by seed
modulo 5 integer, hybrid, real, word and finite; then 10 each with the
rotation shifted by three, then 5 each shifted by one; and 391495 on the
sanitizer build: 0 disagreements in 600 specifications on the release
build (3,688 counterexamples replayed) and 5 on the sanitizer build, no
sanitizer report.
"""
import argparse
import collections
import importlib
import os
import random
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
ed = importlib.import_module("engine-diff")
td = importlib.import_module("tree-diff")

LEAVES = {"TA": (ed.TA, ("i", "j")), "TB": (ed.TB, ("i",))}
# The free states a bounded path without a loop may be extended by.
EXTRA = 2
# The bounds of IC3 (-k) and of its k-liveness (-l), which also bounds the
# lasso search: the implementations' cycles can be long.
IC3_BOUND = 40
ENGINES = {"finite": ["bdd", "ic3", "bmc", "auto"], "word": ["bdd", "ic3", "bmc", "auto"],
           "hybrid": ["default", "ic3", "bmc", "auto"],
           "integer": ["ic3", "bmc", "auto"], "real": ["ic3", "bmc", "auto"]}


def smv_type(kind, mode):
    return ed.port_type(kind, mode)


def conj(fs):
    f = ("true",)
    for g in fs:
        f = ("and", f, g)
    return f


def smv_text(f):
    """F in SMV syntax: engine-diff's text but with SMV's connectives."""
    kind = f[0]
    if kind == "true":
        return "TRUE"
    if kind in ("and", "or", "imp", "iff"):
        op = {"and": "&", "or": "|", "imp": "->", "iff": "<->"}[kind]
        return f"({smv_text(f[1])} {op} {smv_text(f[2])})"
    if kind == "not":
        return f"!({smv_text(f[1])})"
    if kind == "next":
        return f"next({smv_text(f[1])})"
    return ed.text(f)


class Implementation:
    """A random implementation of a leaf: its SMV text and its formula."""

    def __init__(self, rng, gen, mode, name, ports, inputs):
        self.rng, self.gen, self.mode = rng, gen, mode
        self.ports, self.inputs = ports, inputs
        outputs = [p for p in sorted(ports) if p not in inputs]
        inits, nexts, facts = [], [], []
        for p in outputs:
            if rng.random() < 0.7:
                value = self.value(ports[p])
                inits.append(f"init({p}) := {smv_text(value)};")
                facts.append(self.equal(ports[p], ("var", p), value))
        trans = []
        for p in outputs:
            arms, rules = [], []
            taken = []
            for n in range(rng.randint(0, 2)):
                cond, target = self.condition(), self.target(p)
                if target[0] == "count":
                    # A counter stays below TOP, so that every run is a lasso.
                    limit = ("cmp", "<", target[1][1], self.gen.num(ed.TOP))
                    cond, target = ("and", cond, limit), ("term", target[1])
                arms.append((cond, target))
            target = self.target(p)
            while target[0] == "count":
                target = self.target(p)
            arms.append((("true",), target))
            text = "case " + " ".join(f"{smv_text(c)} : {self.smv_target(t)};"
                                      for c, t in arms) + " esac"
            nexts.append(f"next({p}) := {text};")
            for cond, target in arms:
                guard = conj(taken + [cond])
                rules.append(("imp", guard, self.moves(p, target)))
                taken.append(("not", cond))
            trans.append(conj(rules))
        self.init, self.trans = conj(facts), conj(trans)
        self.formula = ("and", self.init, ("G", self.trans))
        header = ", ".join(p for p in sorted(ports) if p in inputs)
        # The zemo form for hybrid time: the ports are the module's variables,
        # its discrete steps follow the same relation.
        self.zemo = (f"MODULE main\nVAR\n  {name}_inst : {name};\nMODULE {name}\nVAR\n" +
                     "".join(f"  {p} : {smv_type(ports[p], mode)};\n" for p in sorted(ports)) +
                     f"INIT {smv_text(self.init)}\nTRANS {smv_text(self.trans)}\n")
        self.smv = (f"MODULE {name}({header})\n" +
                    "".join(f"VAR {p} : {smv_type(ports[p], mode)};\n" for p in outputs) +
                    "ASSIGN\n" + "".join(f"  {line}\n" for line in inits + nexts) +
                    "MODULE main\n" +
                    "".join(f"VAR {p} : {smv_type(ports[p], mode)};\n"
                            for p in sorted(ports) if p in inputs) +
                    f"VAR {name}_inst : {name}({header});\n" +
                    "".join(f"DEFINE {p} := {name}_inst.{p};\n" for p in outputs))

    def value(self, kind):
        rng = self.rng
        if kind == "bool":
            return ("true",) if rng.random() < 0.5 else ("not", ("true",))
        if kind == "enum":
            return ("enum", rng.choice(ed.ENUM))
        low = -1 if ed.unbounded(self.mode) else 0
        return self.gen.num(rng.randint(low, ed.TOP))

    def equal(self, kind, a, b):
        return ("iff", a, b) if kind == "bool" else ("cmp", "=", a, b)

    def condition(self):
        rng = self.rng
        f = self.gen.atom(self.ports, plain=True)
        if rng.random() < 0.3:
            f = (rng.choice(["and", "or"]), f, self.gen.atom(self.ports, plain=True))
        return f

    def target(self, p):
        """("set", a, b) for either of two values, else ("term", t)."""
        rng = self.rng
        kind = self.ports[p]
        # Words have no set type: a choice among words does not type.
        if rng.random() < 0.2 and not (kind == "range" and self.mode == "word"):
            return ("set", self.value(kind), self.value(kind))
        same = [q for q in sorted(self.ports) if self.ports[q] == kind]
        if kind == "bool":
            f = self.condition()
            if rng.random() < 0.3:
                ins = [q for q in same if q in self.inputs]
                if ins:
                    f = ("next", ("var", rng.choice(ins)))
            return ("term", f)
        pick = rng.random()
        if pick < 0.3:
            return ("term", self.value(kind))
        var = ("var", rng.choice(same))
        if var[1] in self.inputs and rng.random() < 0.3:
            var = ("next", var)
        if kind == "range" and pick > 0.7 and self.mode != "finite":
            # Modular on words; on integers and reals only under a bound.
            step = self.gen.num(rng.choice([1, 2]))
            if self.mode == "word" or var[0] == "next":
                return ("term", ("add", var, step))
            return ("count", ("add", var, step))
        return ("term", var)

    def smv_target(self, target):
        if target[0] == "set":
            return "{" + smv_text(target[1]) + ", " + smv_text(target[2]) + "}"
        return smv_text(target[1])

    def moves(self, p, target):
        kind = self.ports[p]
        here = ("next", ("var", p))
        if target[0] == "set":
            return ("or", self.equal(kind, here, target[1]), self.equal(kind, here, target[2]))
        if kind == "bool":
            return ("iff", here, target[1])
        return ("cmp", "=", here, target[1])


def read_counterexample(check, ports):
    """The states and loop starts of an implementation check's trace."""
    trace = check.find("counter-example")
    if trace is None:
        return None
    states = []
    for state in trace.iter("state"):
        values = {}
        for value in state.iter("value"):
            name = value.get("variable").removeprefix("system_inst.")
            if name in ports:
                values[name] = ed.value_of(value.text.strip())
        states.append(values)
    loops_node = trace.find("loops")
    loops = []
    if loops_node is not None and loops_node.text:
        loops = [int(t) - 1 for t in loops_node.text.replace(",", " ").split()]
    return states, loops


def replay(z3, cases, mode):
    """For each (formula, states, loops) of CASES: None when the trace
    satisfies the formula, else why not. A lasso repeats a marked loop
    start in its last state; a bounded path without a loop stands for its
    extensions, up to EXTRA free states here (the implementation's next
    values need not repeat the last state)."""
    script = ["(set-logic ALL)"]
    asked = []
    for formula, states, loops, run in cases:
        last = len(states) - 1
        if loops:
            lassos = [(last, l) for l in loops if l < last and states[l] == states[last]]
        else:
            lassos = [(last + 1 + e, l) for e in range(EXTRA + 1) for l in range(last + 1 + e)]
            # Failing those, the path must at least be a run of the
            # implementation: RUN on its steps.
            steps = run.init
            for j in range(last):
                step = run.trans
                for _ in range(j):
                    step = ("X", step)
                steps = ("and", steps, step)
            lassos.append((last + 1, last, steps))
        asked.append(len(lassos))
        for k, loop, *own in lassos:
            script += ed.lasso_query(k, loop, own[0] if own else formula, mode, states)
    answers = ed.z3_answers(z3, script, sum(asked))
    found = []
    for (_, _, loops, _), n in zip(cases, asked):
        mine, answers = answers[:n], answers[n:]
        if "sat" in mine[:n - (not loops)]:
            found.append(None)
        elif not loops and mine[-1] == "sat":
            found.append("prefix")
        elif n == 0:
            found.append("no loop start repeats the last state")
        else:
            found.append("the trace does not satisfy I & A & !G" if loops else
                         "the path is no run of the implementation")
    return found


def run_checks(tesk, work, name, engines, domain):
    """{engine: {(component, contract): (verdict, CheckResult element)}} of the
    implementation check of leaf NAME (of the system's contracts on the
    composed leaves when NAME is None), or an error text."""
    script = ""
    for engine in engines:
        out = os.path.join(work, f"i-{engine}.xml")
        if os.path.exists(out):
            os.remove(out)
        bound = f" -k {ed.BOUND}" if engine == "bmc" else (
            f" -k {IC3_BOUND} -l {IC3_BOUND}" if engine == "ic3" else "")
        suffix = "zemo" if domain == "hybrid" else "smv"
        check = (f"tesk_check_implementation -i s.kyv -I {name}.{suffix} -c {name}" if name else
                 f"tesk_check_composite_impl -i s.kyv -m map.txt -M -s sys.{suffix} -R")
        algorithm = "" if engine == "default" else f" -a {engine}"
        script += f"{check}{algorithm}{bound} -f xml_no_text -o i-{engine}.xml\nreset\n"
    try:
        run = ed.run_script(tesk, work, domain, "i.cmd", script)
    except subprocess.TimeoutExpired:
        return f"{name}: tesk ran out of time (600 s)"
    results = {}
    for engine in engines:
        out = os.path.join(work, f"i-{engine}.xml")
        if run.returncode != 0 or not os.path.exists(out):
            return f"{name}: tesk failed (status {run.returncode}):\n{run.stderr[-3000:]}"
        try:
            root = ET.parse(out).getroot()
        except ET.ParseError as error:
            return f"{name} {engine}: the result does not parse ({error})"
        found = {}
        for component in root.iter("Component"):
            for contract in component.iter("Contract"):
                check = contract.find("CheckResult")
                found[(component.get("type"), contract.get("name"))] = (
                    check.find("Value").get("value"), check)
        results[engine] = found
    return results


def specification(contracts, system_contract, mode):
    """A system of the two leaves, with their contracts."""
    system = {p: k for p, k in ed.SYSTEM.items()}
    kyv = "COMPONENT system\n  INTERFACE\n" + ed.interface(
        [(p, ed.port_type(k, mode)) for p, k in system.items()], ("x0", "x1"))
    kyv += ("    CONTRACT c\n      assume: %s;\n      guarantee: %s;\n" % tuple(
        ed.text(f) for f in system_contract) +
            "  REFINEMENT\n    SUB a : TA;\n    SUB b : TB;\n"
            "    CONNECTION a.i := x0;\n    CONNECTION a.j := x1;\n"
            "    CONNECTION b.i := a.o;\n    CONNECTION y0 := b.o;\n"
            "    CONNECTION y1 := b.p;\n" +
            ("    CONNECTION y2 := a.q;\n" if "y2" in system else "") +
            "    CONTRACT c REFINEDBY a.k, b.k;\n")
    for name, (ports, inputs) in LEAVES.items():
        kyv += f"COMPONENT {name}\n  INTERFACE\n" + ed.interface(
            [(p, ed.port_type(k, mode)) for p, k in ports.items()], inputs)
        kyv += "    CONTRACT k\n      assume: %s;\n      guarantee: %s;\n" % tuple(
            ed.text(f) for f in contracts[name])
    return kyv


# The signals of each leaf's ports in the system, and of the system's outputs.
RENAMED = {"TA": {"i": "x0", "j": "x1", "o": "a.o", "q": "a.q"},
           "TB": {"i": "a.o", "o": "b.o", "p": "b.p", "w": "b.w"}}
OUTPUTS = {"y0": "b.o", "y1": "b.p", "y2": "a.q"}


class Composed:
    """Both leaves' implementations over the system's signals."""

    def __init__(self, leaves):
        self.init = conj(ed.subst(impl.init, RENAMED[name]) for name, impl in leaves.items())
        self.trans = conj(ed.subst(impl.trans, RENAMED[name]) for name, impl in leaves.items())
        self.formula = ("and", self.init, ("G", self.trans))


def judge(z3, mode, results, key, question, signals, run, reference, tally, problems):
    """The check KEY of every engine of RESULTS against QUESTION (I & A & !G):
    a lasso of it found by z3 must be NOT OK everywhere, the reference engine
    decides, the others agree (bounded model checking may only bound), and
    every counterexample satisfies QUESTION."""
    label = ".".join(key)
    if isinstance(results, str):
        problems.append(f"{label}: {results}")
        return
    # Hybrid time has no oracle here: only the engines are compared.
    sat = mode != "hybrid" and td.with_signals(signals, lambda: ed.lasso_satisfiable(
        z3, [question], ed.LONGEST, mode))[0]
    tally["z3 sat"] += sat
    cases, labels = [], []
    for engine, found in results.items():
        got, check = found.get(key, (None, None))
        if sat and got != "NOT_OK":
            problems.append(f"{label}: a lasso violates it, {engine} says {got}")
        trace = read_counterexample(check, signals) if check is not None else None
        if got == "NOT_OK" and trace is None and engine != "bmc":
            tally["NOT OK without a trace"] += 1
        if trace is not None and mode != "hybrid":
            cases.append((question, trace[0], trace[1], run))
            labels.append(engine)
    ref = results[reference].get(key, (None,))[0]
    tally[f"{key[0] == 'system' and 'system ' or ''}{reference} {ref}"] += 1
    if ref not in ("OK", "NOT_OK"):
        problems.append(f"{label}: {reference} says {ref}")
    for engine, found in results.items():
        got = found.get(key, (None,))[0]
        if got == ref:
            continue
        # An implementation's counterexamples can be longer than the bounds
        # of bounded model checking and of IC3's lasso search (a counter
        # over a word): a bounded answer where no short lasso exists.
        if got == "BOUND_OK" and ref in ("OK", "NOT_OK") and not sat:
            tally[f"bounded {ref} ({engine})"] += 1
            continue
        if engine == "bmc" and got in ed.BOUNDED.get(ref, ()):
            continue
        problems.append(f"{label}: {reference} {ref}, {engine} {got}")
    whys = td.with_signals(signals, lambda: replay(z3, cases, mode)) if cases else []
    for engine, why in zip(labels, whys):
        tally["counterexamples replayed"] += 1
        if why == "prefix":
            tally["bounded paths only checked as runs"] += 1
        elif why is not None:
            problems.append(f"{label} {engine}: {why}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--mode", default="finite", choices=sorted(ENGINES))
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--size", type=int, default=0)
    parser.add_argument("--keep")
    args = parser.parse_args()
    ed.grow(args.size)
    z3 = shutil.which("z3")
    if z3 is None:
        print("z3 is not installed: skipped")
        return 77
    tesk = os.path.abspath(args.tesk)
    rng = random.Random(args.seed)
    engines = ENGINES[args.mode]
    domain = "hybrid" if args.mode == "hybrid" else "discrete"
    reference = engines[0]
    tally = collections.Counter()
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            gen = ed.Generator(rng, args.mode, False, args.size)
            contracts = {name: gen.contract(ports, {p: ports[p] for p in inputs})
                         for name, (ports, inputs) in LEAVES.items()}
            system = gen.contract(ed.SYSTEM, {"x0": "bool", "x1": "enum"})
            kyv = specification(contracts, system, args.mode)
            problems = []
            leaves = {}
            for name, (ports, inputs) in LEAVES.items():
                impl = Implementation(rng, gen, args.mode, name, ports, inputs)
                leaves[name] = impl
                with open(os.path.join(work, f"{name}.smv"), "w") as f:
                    f.write(impl.smv)
                with open(os.path.join(work, f"{name}.zemo"), "w") as f:
                    f.write(impl.zemo)
            suffix = "zemo" if domain == "hybrid" else "smv"
            with open(os.path.join(work, "map.txt"), "w") as f:
                f.write("".join(f"{name} {name}.{suffix}\n" for name in LEAVES))
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            def usable(contract):
                """The engines that take CONTRACT: in hybrid time bounded model
                checking refuses past operators."""
                past = any(ed.past_depth(f) for f in contract)
                return [e for e in engines if not (domain == "hybrid" and e == "bmc" and past)]
            for name, impl in leaves.items():
                a, g = contracts[name]
                judge(z3, args.mode, run_checks(tesk, work, name, usable((a, g)), domain),
                      (name, "k"),
                      ("and", impl.formula, ("and", a, ("not", g))), dict(impl.ports), impl,
                      reference, tally, problems)
            # The system's contract on the composition of both leaves, in the
            # system's signals.
            composed = Composed(leaves)
            a, g = system
            judge(z3, args.mode, run_checks(tesk, work, None, usable(system), domain),
                  ("system", "c"),
                  ("and", composed.formula, ("and", ed.subst(a, OUTPUTS),
                                             ("not", ed.subst(g, OUTPUTS)))),
                  dict(ed.SIGNALS), composed, reference, tally, problems)
            if problems:
                text = kyv + "".join(f"-- {name}.smv\n{impl.smv}" for name, impl in leaves.items())
                ed.report(problems, n, args, text)
                if args.keep:
                    for name, impl in leaves.items():
                        for suffix, text in (("smv", impl.smv), ("zemo", impl.zemo)):
                            with open(os.path.join(args.keep, f"s{args.seed}_{n}.{name}.{suffix}"),
                                      "w") as f:
                                f.write(text)
                failures += 1
    print(f"{args.count} specifications ({args.mode}), {dict(sorted(tally.items()))}, "
          f"{failures} with disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
