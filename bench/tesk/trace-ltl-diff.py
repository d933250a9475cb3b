#!/usr/bin/python3
"""LTL on stored traces (tesk_check_ltlspec_on_trace) against what each
trace is known to satisfy.

engine-diff's random specifications are checked for refinement in discrete
time (the BDD engine over finite ports and words, IC3 over integers and
reals); every counterexample is a lasso on which its proof obligation
holds (engine-diff replays them through z3). Each one without past
operators (refused on traces) is asked of its trace, written in the core's
LTL syntax over the system's signals:
  - the obligation must be satisfied and its negation not;
  - every pure-future subformula of the obligation, and its negation, must get the
    same answer from the SAT evaluation and from the SMT one (-i), and
    exactly one of a subformula and its negation may hold.

Seed 72612 (word, 25 specifications): 23 ended with the internal error
"w2w_wff_mk_nnf: unexpected TOKEN 217" without -i: the loop condition of
the trace's lasso compares each word at two times, and the Booleanization
of a word at a time went through a negation normal form that takes no
word. Since it shifts the word's bits: 0 disagreements in 230
specifications (seeds 72611 to 72619, every mode).

Every pure-future refinement obligation is also asked by name (-P) of
every trace: it must hold there exactly when the formula of its
counterexamples fails. Seed 75421 (finite, 20 specifications): 6 ended
with "No property named" on the name of an environment obligation
(system.c_env_a.k, as the property list prints it). And an obligation
checked anew on another counterexample was filed as satisfied by it, while
the refinement check files its own counterexample as not satisfying it (the
stored formula is the one of the counterexamples). With the name looked up
as printed and the obligation checked as itself: 0 disagreements in 160
specifications (seeds 75360 to 75367, finite, word, integer and real).

Modes hybrid, hybrid-integer and continuous run engine-diff's
specifications of those modes in hybrid time (the default time domain),
through every engine of --engines (default, bdd, ic3, bmc, auto), the
refinement and the validation checks. A formula on a hybrid trace is read
at its printed steps, time elapses among them, the hybrid layer's time,
delta and event variables left out; the script reads each formula there
itself and every answer, by SAT and by SMT (-i), must be its reading:
  - on every trace: the obligations (-p), six pure-future subformulas
    of its own obligation or witness formula and their negations, each
    obligation by name (-P) and by number (-n), which holds where its
    counterexamples' formula fails (and fails on its own counterexample,
    as its check filed it), and the system contract's assumption
    and guarantee by number, where a subcomponent's is refused as of
    another language;
  - every step as loopback (-l) with TRUE: refused where the trace marks
    no loop start or does not come back to its values there;
  - what each check found holds on its own trace with one of the
    loopbacks it marks (an obligation on its counterexample, a witness
    formula on its witness), and the property
    debugging walk reads every assumption and guarantee as the steps do.
Hybrid time reads then, next and the step predicates across discrete
steps only: an obligation that looks at single steps may hold at the
printed steps of its own counterexample, so those are not compared with
their check. --wide gives every mode the formulas of engine-diff's wide
generator.

Seed 300003 (hybrid): every formula, TRUE included, on a BDD
counterexample failed the command ("the language of the property is not a
subset of the language of the trace"): the bits of the check's Boolean
encoding were in the language test, and the BDD engine's hybrid traces have
none. Seed 300015 (hybrid, --wide): a formula with next() over an input
was refused as not coming back to its values at the loopback on a trace
that does loop (in discrete time alike), and an enumeration or integer
alone, asked as a formula, stopped with an internal error. With those
mended: 0 disagreements in 1,335 specifications in hybrid time (seeds
300010 to 300905: hybrid, hybrid-integer and continuous, with --async,
--wide and --size 1; 27,135 traces, about a million questions) and in
1,280 in discrete time (seeds 305000 to 305804, finite, word, integer and
real, with and without --wide).

--events and --params (hybrid time) give the specifications engine-diff's
event ports, parameters and arrays of them. An event at a printed step is
read on the transition out of it, as the next step's transition events
show it; a parameter keeps the value the trace shows once. 0 disagreements
in 372 specifications (hybrid, seeds 346100 to 346139 and, --async, 347300
to 347307; continuous, 346300 to 346303 and, --wide, 347500 to 347509;
hybrid-integer, 346900 to 346909), a formula over events then left out of
the comparison with its own check: a trace could print an event on a time
elapse, where the checks read it false (a bounded witness of
"never (always (ea[1]))" showed ea[1] at every printed step, and G ea[1]
was said to hold on it). Every trace is now also asked whether it shows
an event holding on a step that lets time pass (a delta above 0, or a time
that changes): seeds 346600 to 346602 (hybrid) found such steps in 7 of 12
specifications, on the traces of the default, IC3, BMC and auto engines.
With the engines' traces showing the events false there, and formulas over
events compared with their own check: 0 disagreements in 400
specifications (seeds 346600 to 346699: hybrid, with --params and with
--async, continuous, with --wide, and hybrid-integer, all with --events;
8,800 traces, about 340,000 questions).

--events --params, seeds 346700 to 346749, 347400 to 347405, 347600 to
347605 and 347610 to 347621 (508 specifications: hybrid, also --async;
continuous, also --size 1; hybrid-integer, also --async; 346742 to
346745 --events alone with --wide, 346746 to 346749 --params alone with
--size 1): 0 disagreements in 11,244 traces and about 430,000 questions.

--events --params, seeds 349903 (hybrid, 10 specifications), 349919
(hybrid-integer, 10), 349937 (continuous, 10) and 349947 (hybrid, --wide,
8), and seed 349973 (integer, 10): 0 disagreements, every run by the
release build and by a clang build with the undefined-behaviour checks;
the two builds gave some other counterexamples and witnesses (another
loop start), and each answer on a trace was the right one for that
build's trace.

--fair asks the questions with stuttering fairness set after the traces
were made (--async): a counterexample in which a subcomponent stutters for
ever is read as it is, not refused as a trace that does not come back to
its loopback (the check on a trace used to take the model's JUSTICE). 0
disagreements in 40 specifications (seeds 371010 to 371021, finite,
371030 to 371041, word, and 371050 to 371057, integer; 61 traces,
610 questions).

Seeds 380221 to 380255 (release build), twice: 3 specifications each, in
turn finite, word, integer, real, hybrid, hybrid-integer, continuous,
finite --wide --fair, word --async (and finite --events --params, which
the script refuses), then 8 each with the turn shifted by one (hybrid
--events --params in that place); then every other seed, 4 each at
--size 2 (finite --wide, word, hybrid, integer --async): 0 disagreements
in 448 specifications.

Seeds 381261 to 381300 (release build): 5 specifications each, by seed
modulo 7 in the seven modes and by seed modulo 5 plain, --wide, --async,
--fair and --events (--wide --async where the script refuses --events): 0
disagreements in 200 specifications.

Seeds 381961 to 382000 (release build): 5 specifications each, by seed
modulo 7 in the seven modes and by seed modulo 5 plain, --wide, --async,
--fair and --events (--wide --async where the script refuses --events);
then 35 of these seeds again (drawn at random before the campaign was
stopped for time, partly on the revision that switches BDD reordering on
in hybrid time), 8 each with the mode shifted by one: 0 disagreements in
480 specifications.

Seeds 382661 to 382700 (release build): 5 specifications each, by seed
modulo 7 in the seven modes and by seed modulo 5 plain, --wide, --async,
--fair and --events (--wide --async where the script refuses --events);
then 10 each with the options shifted by two: 0 disagreements in 600
specifications.

Seeds 382861 to 382880 (release build): 5 specifications each, by seed
modulo 7 in the seven modes and by seed modulo 5 plain, --wide, --async,
--fair and --events (--wide --async where the script refuses --events);
then 10 each with the options shifted by two: 0 disagreements in 300
specifications.

Seeds 383531 to 383570 (release build): 5 specifications each, by seed
modulo 7 in the seven modes and by seed modulo 5 plain, --wide, --async
(--wide in hybrid time), --fair and --events (--wide --async where the
script refuses --events); then 10 each with both turns shifted by one: 1
disagreement in 600 specifications, the script's. Seed 383556
(hybrid-integer --wide, specification 4) read a subcomponent's assumption
of the debugging walk as the system's ("c Assumption on trace 3: False,
the printed steps say True", in every engine): an error of the walk
(a past operator skipped) went unbuffered into the pipe in the middle of
the heading line of b.k, where the output's buffer had filled, and the
heading was lost. The walk's reader now takes such errors out first; the
seed agrees.

Seeds 383701 to 383733 (release build), after the abstraction refiner of
the SMT IC3 began to check the whole path in its main solver, three
times: 2 specifications each, by seed modulo 3 hybrid, hybrid-integer and
continuous; then 4 each with the turn shifted by one; then 4 each --wide
with it shifted by two: 0 disagreements in 330 specifications, 6,965
traces walked.

Seeds 384466 to 384500 (release build): 3 specifications each, by seed
modulo 7 hybrid, hybrid-integer, continuous, finite, word --wide, integer
--async and real; then 6 each with the turn shifted by one: 0
disagreements in 315 specifications.

Seeds 384901 to 384925 (release build): 3 specifications each, by seed
modulo 7 hybrid, hybrid-integer, continuous, finite, word --wide, integer
--async and real; then 6 each with the turn shifted by one; then every
other seed, 4 each in mode hybrid with the revision that lets the BDD
engine's hybrid runs pass through open intervals: 0 disagreements in 277
specifications.

Seeds 385531 to 385570 (release build), after the BDD engine's hybrid runs
began to pass through open intervals, five times: 3 specifications each,
by seed modulo 4 hybrid, hybrid-integer, continuous and hybrid --wide;
then 6 each with the turn shifted by one; then 6 each, engines bdd and
default, by seed modulo 3 hybrid --events --params, hybrid-integer --wide
and hybrid --async; then 3 each, engine bdd, hybrid --wide for the even
seeds and hybrid --events --params for the odd; then 3 each, engines bdd
and default, hybrid-integer --events --params for the even seeds and
hybrid --size 1 for the odd; and every tenth seed on the sanitizer build,
2 each in mode hybrid: 1 disagreement in 848 specifications, 11,199
traces walked, no sanitizer report. Seed 385532 (last pass, specification
0), reduced: the BDD engine's witness of the consistency of "pn < n
until !(n >= pn)", pn an integer parameter and n an integer input, prints
pn = -1 and a step with n = -1, where neither side holds; with pn an
input port or a constant the witness holds. The build before the open
intervals prints the same. The completion of the abstract trace solves
each step's predicates alone, and so does the abstraction itself: the
BDD engine finds "in the future (pn < n & n < 0) and in the future (n <
pn & n > 5)" consistent, with pn an integer parameter, which the default
engine and IC3 rightly find inconsistent (pn < -1 and pn > 6). Left for
a later look.

Seeds 386101 to 386118 (release build): 3 specifications each, by seed
modulo 7 hybrid, hybrid-integer, continuous, finite, word --wide, integer
--async and real; then 6 each with the turn shifted by one: 0
disagreements in 162 specifications.

Seeds 386565 to 386583 (release build): 4 specifications each, by seed
modulo 9 finite, word, integer, real, hybrid, hybrid-integer, continuous,
finite --async and finite --fair; then 12 each with the turn shifted by
one, 8 each shifted by two with --size 1 and 4 each shifted by three; then
one each of the seeds ending in 5 (the first turn), 0 (the third) and 3
and 8 (the fourth) on the sanitizer build: 0 disagreements in 532
specifications on the release build and 8 on the sanitizer build.

Seeds 389021 to 389060 (release build): 4 specifications each, by seed
modulo 12 finite, word, integer, real, hybrid, hybrid-integer, continuous,
finite --async, finite --fair, hybrid --events --params, continuous
--events --params and integer --wide; then 8 each with the turn shifted by
one and 4 each shifted by two with --size 1; then the runs of 389022,
389025, 389029, 389032, 389035, 389039, 389042, 389045, 389049, 389052,
389055 and 389059 (one run in ten, the turns in rotation) on the sanitizer
build: 1 disagreement in 640 specifications, the script's, and none in 64
on the sanitizer build, no sanitizer report. Seed 389045 (hybrid-integer,
specification 0): "bdd walk: a.k Assumption on trace 3: False, the printed
steps say True". The BDD counterexample of the environment of b.k marks a
loopback at its first three states and at four later ones; from the first,
the assumption of a.k ("((!(i) until j != r) releases (i until !(i)))", j
held at r) holds and the run does not refute the obligation, from the later
ones it fails. The debugging walk explains the run the check found, on the
first loopback where what the check found holds; the script read the walk's
verdicts at the trace's first loopback. It now reads them at the walk's
loopback, and where it cannot tell that one (what the check found reads a
past operator), compares only a formula that reads alike on every loopback:
the seed agrees, and the 51 runs of these seeds in hybrid time again: 0
disagreements in 272 specifications, 7,501 walk verdicts compared.

Not part of the test suite:

    bench/tesk/trace-ltl-diff.py TESK [--mode finite|word|integer|real|hybrid|
                                               hybrid-integer|continuous]
                                 [--async] [--fair] [--wide] [--engines E,...]
                                 [--events] [--params]
                                 [--count N] [--seed S] [--size Z] [--keep DIR]

Seeds 389631 to 389640 (release build), hybrid-integer --events --params, 4
specifications each; then 389671 to 389680, 4 each, by seed modulo 4
hybrid-integer --events --params, continuous --events --params, hybrid
--events --params and hybrid-integer --params --wide; and 389635 on the
sanitizer build. The first two seeds gave 5 disagreements, all the
script's: "bdd: a check wrote no result", where the BDD engine had written
its refusal of a validation property reading the integer parameter pn
beside a changing port and left no validation document. The script now
counts such a check as declined (engine-diff's DECLINES) and asks that the
second run leave out the same documents; with it, 389631 and 389632 again
and the other 18 seeds: 0 disagreements in 80 specifications on the release
build and 4 on the sanitizer build, no sanitizer report.

Seeds 390421 to 390440 (release build), 4 specifications each, by seed
modulo 5 finite --fair --async, word --wide, integer --async, real --fair
and continuous --events; then 390521 to 390540, 6 each, by seed modulo 5
hybrid --events --params, hybrid-integer --params --wide, finite --fair,
word --async --fair and integer --wide --fair; and 390425 and 390435 on
the sanitizer build: 0 disagreements in 200 specifications on the release
build (1,683 traces, 2,834 questions and 1,961 walk verdicts compared) and
8 on the sanitizer build, no sanitizer report.

Seeds 391029 to 391040 (release build), 4 specifications each, by seed
modulo 5 finite --fair --async, word --wide, integer --async, real --fair
and continuous --events; and 391033 on the sanitizer build: 0 disagreements
in 48 specifications on the release build (318 traces, 646 questions and
390 walk verdicts compared) and 4 on the sanitizer build, no sanitizer
report.

Seeds 391287 to 391298 (release build), 4 specifications each, by seed
modulo 5 finite --fair --async, word --wide, integer --async, real --fair
and continuous --events: 0 disagreements in 48 specifications on the
release build (226 traces and 672 questions compared).

Seeds 391536 to 391560 (release build), 4 specifications each, by seed
modulo 5 finite --fair --async, word --wide, integer --async, real --fair
and continuous --events, then 8 each with the rotation shifted by three;
and 391545 on the sanitizer build: 0 disagreements in 300 specifications
on the release build (1,613 traces compared) and 4 on the sanitizer
build, no sanitizer report.
"""
import argparse
import collections
import importlib
import os
import random
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ed = importlib.import_module("engine-diff")

CORE = {"G": "G", "F": "F", "X": "X", "O": "O", "H": "H", "Y": "Y", "U": "U", "V": "V",
        "S": "S", "T": "T", "and": "&", "or": "|", "imp": "->", "xor": "xor", "iff": "<->"}


def core(f):
    """F in the core's LTL syntax."""
    kind = f[0]
    if kind in ("var", "enum", "num", "word", "add", "cmp", "true") or kind in ed.TERMS:
        if kind == "cmp":
            return f"({core(f[2])} {f[1]} {core(f[3])})"
        if kind == "add":
            return f"({core(f[1])} + {core(f[2])})"
        return ed.text(f)
    if kind == "not":
        return f"!({core(f[1])})"
    # The step predicates, which the core's syntax spells out.
    if kind == "rise":
        return f"(!({core(f[1])}) & X ({core(f[1])}))"
    if kind == "fall":
        return f"(({core(f[1])}) & X !({core(f[1])}))"
    if kind == "change":
        return f"({ed.text(f[1])} != next({ed.text(f[1])}))"
    if kind == "never":
        return f"G !({core(f[1])})"
    if kind in ("G", "F", "X", "O", "H", "Y"):
        return f"{CORE[kind]} ({core(f[1])})"
    return f"(({core(f[1])}) {CORE[kind]} ({core(f[2])}))"


def pure_future(f):
    # The bounded operators have no spelling in the core's syntax here.
    if f[0] in ed.PAST or f[0] in ed.BOUNDED_UNARY or f[0] in ed.BOUNDED_BINARY:
        return False
    return all(pure_future(g) for g in f[1:] if isinstance(g, tuple))


def subformulas(f):
    # change compares a term at two steps: its operand is no formula.
    if f[0] in ("var", "enum", "num", "word", "add", "cmp", "true", "change") or f[0] in ed.TERMS:
        return [f]
    found = [f]
    for g in f[1:]:
        # The bounds of a bounded operator are numbers.
        if g[0] != "num":
            found += subformulas(g)
    return found


def run(tesk, work, script):
    with open(os.path.join(work, "t.cmd"), "w") as f:
        f.write(script + "quit\n")
    return subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "t.cmd"], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)


CHECK = re.compile(r'Checking the correct (implementation|environment) of "([^"]+)"')
TRACE = re.compile(r"\[NOT OK, and trace (\d+) is a ctx\]")
ANSWER = re.compile(r'The property .* is (not )?satisfied on trace "(\d+)"')


# Hybrid time: the variables the hybrid analysis gives each process, which
# the formulas cannot name and the check on a trace leaves out.
HYBRID_VARS = {"time", "delta", "event"}
OPS = {"<": lambda a, b: a < b, "<=": lambda a, b: a <= b, "=": lambda a, b: a == b,
       ">": lambda a, b: a > b, ">=": lambda a, b: a >= b, "!=": lambda a, b: a != b}


def trace_states(trace):
    """The printed states of a trace, {variable: value} each (the hybrid
    variables among them, the events of the transition into the step
    apart), and the steps marked as loop starts."""
    states, loops = [], []
    # A parameter keeps its value along the trace, which may show it once.
    frozen = {}
    for section in trace.iter("Section"):
        if section.get("name") == "Parameters":
            for assignment in section.iter("Assignment"):
                frozen[assignment.get("variable").removeprefix("system_inst.")] = \
                    ed.value_of(assignment.get("value"))
    for i, state in enumerate(trace.findall("State")):
        values = dict(frozen)
        for section in state.iter("Section"):
            events = section.get("name") == "Transition Events"
            for assignment in section.iter("Assignment"):
                name = assignment.get("variable").removeprefix("system_inst.")
                text = assignment.get("value")
                values[("event", name) if events else name] = (
                    text if text in ed.ENUM else ed.value_of(text))
        states.append(values)
        if state.get("startLoop") == "true":
            loops.append(i)
    return states, loops


def events_while_time_passes(states):
    """The printed steps led into by a transition that lets time pass (by
    the delta it shows, or the time it changes) and that show an event
    holding there: an event occurs at an instant only."""
    found = []
    for i in range(1, len(states)):
        before, now = states[i - 1], states[i]
        deltas = [v for k, v in now.items()
                  if isinstance(k, tuple) and k[1].split(".")[-1] == "delta"]
        times = [k for k in now if isinstance(k, str) and k.split(".")[-1] == "time" and
                 k in before]
        passes = any(d > 0 for d in deltas) or any(now[k] != before[k] for k in times)
        if passes and any(now.get(("event", e)) is True for e in ed.EVENT_SIGNALS):
            found.append(i + 1)
    return found


def discrete_part(values):
    """The state variables of a step that the lasso must repeat: the events
    lead into the step, and the hybrid variables are left out."""
    return {n: v for n, v in values.items()
            if isinstance(n, str) and n.split(".")[-1] not in HYBRID_VARS}


def comes_back(states, loop):
    """Whether the last state repeats the state at LOOP in every variable a
    formula can read: the lasso of that loopback exists."""
    return discrete_part(states[-1]) == discrete_part(states[loop])


class Evaluation:
    """Formulas read at the printed steps of a lasso: the states before the
    last one, the last followed by the state at the loopback."""

    def __init__(self, states, loop):
        self.states = states[:-1]
        # An event at a step is read on the transition out of it: the
        # events the next printed step shows it led in with.
        self.leading = states[1:]
        self.loop = loop
        self.memo = {}

    def value(self, name, i):
        if name in ed.EVENT_SIGNALS:
            return self.leading[i][("event", name)]
        return self.states[i][name]

    def successor(self, i):
        return i + 1 if i + 1 < len(self.states) else self.loop

    def path(self, i):
        seen = []
        while i not in seen:
            seen.append(i)
            i = self.successor(i)
        return seen

    def term(self, e, i):
        kind = e[0]
        if kind == "var":
            return self.value(e[1], i)
        if kind in ("num", "enum"):
            return e[1]
        if kind == "next":
            return self.term(e[1], self.successor(i))
        if kind == "abs":
            return abs(self.term(e[1], i))
        if kind == "ite":
            return self.term(e[2] if self.holds(e[1], i) else e[3], i)
        a, b = self.term(e[1], i), self.term(e[2], i)
        return {"add": a + b, "sub": a - b, "mul": a * b, "min": min(a, b),
                "max": max(a, b)}[kind]

    def holds(self, f, i):
        key = (f, i)
        if key not in self.memo:
            self.memo[key] = self.build(f, i)
        return self.memo[key]

    def build(self, f, i):
        kind = f[0]
        if kind == "true":
            return True
        if kind == "var":
            return bool(self.value(f[1], i))
        if kind == "cmp":
            return OPS[f[1]](self.term(f[2], i), self.term(f[3], i))
        if kind == "not":
            return not self.holds(f[1], i)
        if kind in ("and", "or", "imp", "xor", "iff"):
            a, b = self.holds(f[1], i), self.holds(f[2], i)
            return {"and": a and b, "or": a or b, "imp": not a or b, "xor": a != b,
                    "iff": a == b}[kind]
        if kind == "never":
            return self.holds(("G", ("not", f[1])), i)
        if kind in ("X", "next"):
            return self.holds(f[1], self.successor(i))
        if kind == "change":
            return self.term(f[1], i) != self.term(f[1], self.successor(i))
        if kind in ("rise", "fall"):
            now, then = self.holds(f[1], i), self.holds(f[1], self.successor(i))
            return (not now and then) if kind == "rise" else (now and not then)
        if kind in ("G", "F"):
            found = [self.holds(f[1], j) for j in self.path(i)]
            return all(found) if kind == "G" else any(found)
        if kind in ("U", "V"):
            a, b = (f[1], f[2]) if kind == "U" else (("not", f[1]), ("not", f[2]))
            until = False
            for j in self.path(i):
                if self.holds(b, j):
                    until = True
                    break
                if not self.holds(a, j):
                    break
            return until if kind == "U" else not until
        raise ValueError(f"no reading of {kind} on a trace")


def read_at(states, loop, f):
    """F at the first step of the lasso looping back to LOOP; TRUE where
    the printed steps do not show a value it reads (an event on a step
    whose transition the trace leaves out)."""
    try:
        return Evaluation(states, loop).holds(f, 0)
    except KeyError:
        return True


def walk_loopback(states, loops, own):
    """The loopback the debugging walk reads a trace with: each marked
    loopback makes another run, and the walk explains the one its check
    found, the first on which what the check found (OWN) holds; the first
    loopback when none has it. None where the script cannot tell which:
    OWN unknown or unreadable at the printed steps, or a loopback the trace
    does not come back to before the one the walk takes."""
    if len(loops) == 1:
        return loops[0]
    if own is None or not readable(own):
        return None
    for loop in loops:
        if not comes_back(states, loop):
            return None
        try:
            if Evaluation(states, loop).holds(own, 0):
                return loop
        except KeyError:
            return None
    return loops[0]


def reads(f, names):
    """Whether F reads one of NAMES."""
    if f[0] == "var":
        return f[1] in names
    return any(reads(g, names) for g in f[1:] if isinstance(g, tuple))


def readable(f):
    """Whether a trace can answer F: pure future, no derivative."""
    if f[0] == "der" or not pure_future(f):
        return False
    return all(readable(g) for g in f[1:] if isinstance(g, tuple))


def steps(f):
    """Whether F looks at single steps, which hybrid time reads across
    discrete steps only: the check that produced a trace and the printed
    steps may then disagree on it."""
    if f[0] in ("X", "next", "change", "rise", "fall"):
        return True
    return any(steps(g) for g in f[1:] if isinstance(g, tuple))


def run_stdin(tesk, work, script):
    """tesk reading SCRIPT from its standard input in hybrid time: a command
    that fails leaves the next ones to run. Its errors come in the output,
    after the question they answer."""
    return subprocess.run([tesk, "-quiet"], cwd=work, input=script + "quit\n",
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=900)


MARK = "==== question "


def hybrid_answers(output):
    """{question number: (True satisfied, False not, or None for no answer,
    the lines printed for it)}."""
    found = {}
    for chunk in output.split(MARK)[1:]:
        number, _, rest = chunk.partition("\n")
        if not number.strip().isdigit():
            continue
        answers = [m.group(1) is None for m in ANSWER.finditer(rest)]
        found[int(number)] = (answers[0] if len(answers) == 1 else
                              ("many" if answers else None), rest)
    return found


def hybrid_main(args, rng):
    """Hybrid time: every counterexample of every engine, each formula
    asked of it against its reading at the printed steps."""
    tesk = os.path.abspath(args.tesk)
    engines = args.engines.split(",")
    tally = collections.Counter()
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            kyv, witnesses, obligations, _, _ = ed.random_spec(rng, args.mode, args.asynchronous,
                                                               args.wide, args.size)
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            # What each trace satisfies: a counterexample its obligation, a
            # witness of a validation property what its check found.
            owned = {**obligations, **{("validation",) + k: f for k, f in witnesses.items()}}
            problems = []
            for engine in ed.hybrid_engines(engines, args.mode, args.asynchronous):
                problems += hybrid_engine(tesk, work, engine, obligations, owned,
                                         args.asynchronous, rng, tally, args.mode)
            failures += bool(problems)
            ed.report(problems, n, args, kyv, "trace-ltl-hybrid-")
            print(f"done {n}: {len(problems)} problems", flush=True)
    print(f"{args.count} specifications ({args.mode}, hybrid time"
          f"{', async' if args.asynchronous else ''}), {dict(tally)},"
          f" {failures} with disagreements")
    return 1 if failures else 0


PROPERTY = re.compile(r"^(\d+) :\n\s*\[.*\s(\S+)\s*\]$", re.M)
WALK_HEAD = re.compile(r'Debugging (?:contract|assumption of contract|assumption of subcontract|'
                       r'subcontract) "([^"]+)"')
WALK_LINE = re.compile(r'^   (Assumption|Guarantee): +"(.*)" is (not )?satisfied on trace "(\d+)"$')


def contract_parts(obligations):
    """{(contract, "Assumption" or "Guarantee"): formula over the system's
    signals} for c, a.k and b.k, out of the implementation obligation
    ((Aa -> Ga) & (Ab -> Gb)) & !(A -> G)."""
    (_, (_, norm_a, norm_b), (_, (_, a, g))) = obligations[("implementation", "c")]
    parts = {}
    for name, (_, assume, guarantee) in (("c", ("imp", a, g)), ("a.k", norm_a), ("b.k", norm_b)):
        parts[(name, "Assumption")] = assume
        parts[(name, "Guarantee")] = guarantee
    return parts


def walk_lines(output):
    """The verdicts the property debugging walk printed for the assumptions
    and guarantees: (contract, kind, trace number, satisfied) in order.
    The errors come unbuffered into the same pipe: one can land inside a
    line of the walk, where the output's buffer happened to fill, and split
    it. Each error is one whole line of its own, taken out first."""
    output = re.sub(r"Error: [^\n]*\n", "", output)
    found, current = [], None
    for line in output.splitlines():
        m = WALK_HEAD.search(line)
        if m:
            current = m.group(1)
            continue
        m = WALK_LINE.match(line)
        if m:
            found.append((current, m.group(1), int(m.group(4)), m.group(3) is None))
    return found


def hybrid_engine(tesk, work, engine, obligations, owned, asynchronous, rng, tally, mode):
    """The questions of one engine's counterexamples."""
    algorithm = "" if engine == "default" else f" -a {engine}"
    check = (f"tesk_check_refinement -i s.kyv{algorithm} -f xml_no_text -o r.xml\n"
             f"tesk_check_validation_prop -i s.kyv{algorithm} -f xml_no_text -o v.xml\n")
    out, validation = os.path.join(work, "r.xml"), os.path.join(work, "v.xml")

    # A check the engine refuses in writing (engine-diff's DECLINES) leaves
    # no document and no traces; the other check still counts. The second
    # run's output holds the questions' errors too: the refusal is read from
    # the first, and the second must leave out the same documents.
    declined = set()

    def written(output=None):
        found = {}
        for document, read in ((out, ed.verdicts), (validation, ed.validation_verdicts)):
            if not os.path.exists(document):
                if output is not None and ed.declined(engine, mode, output):
                    declined.add(document)
                    tally["checks declined"] += 1
                if document in declined:
                    continue
                return None
            found.update(read(document)[1])
            os.remove(document)
        return found

    first = run_stdin(tesk, work, check + "tesk_show_property\n")
    index = {m.group(2): int(m.group(1)) for m in PROPERTY.finditer(first.stdout)}
    traces = written(first.stdout)
    if traces is None:
        return [f"{engine}: a check wrote no result:\n{first.stdout[-2000:]}"]
    if not traces:
        return []
    lassos = {int(t.get("id")): trace_states(t) for t in traces.values()}
    owner = {int(t.get("id")): key for key, t in traces.items()}
    # (trace, option words, expected: True, False or "refused").
    asked = []
    problems = []
    for number, (states, loops) in lassos.items():
        tally["traces"] += 1
        passing = events_while_time_passes(states)
        if passing:
            problems.append(f"{engine} trace {number}: an event holds while time passes, at"
                            f" steps {passing}")
        if not loops:
            continue
        # Every step as loopback: one the trace does not mark is refused,
        # one it marks is a lasso or no formula is read on it.
        for l in range(len(states) - 1):
            asked.append((number, f"-l {l} -p \"TRUE\"",
                          l in loops and comes_back(states, l) or "refused"))
        loop = loops[0]
        if not comes_back(states, loop):
            continue
        reading = Evaluation(states, loop)
        formulas = [f for f in obligations.values() if readable(f)]
        own = owned.get(owner[number])
        subs = [g for g in subformulas(own) if readable(g)] if own else []
        formulas += rng.sample(subs, min(6, len(subs)))
        for f in formulas:
            try:
                want = reading.holds(f, 0)
            except KeyError:
                tally["formulas the printed steps do not read"] += 1
                continue
            if reads(f, ed.EVENT_SIGNALS | ed.PARAMETER_SIGNALS):
                tally["formulas over events or parameters"] += 1
            asked.append((number, f"-p \"{core(f)}\"", want))
            asked.append((number, f"-p \"!({core(f)})\"", not want))
        # What its check found holds on the trace with one of the loopbacks
        # it marks, not always the first, which the questions take.
        if own is not None and readable(own) and not asynchronous and not steps(own) and \
                not any(read_at(states, l, own) for l in loops if comes_back(states, l)):
            problems.append(f"{engine} trace {number}: the trace of {owner[number]} does not"
                            f" satisfy what its check found at its printed steps")
        for key, f in obligations.items():
            # The asynchronous obligations speak of stuttering steps.
            if not readable(f) or asynchronous:
                continue
            # The check filed its own counterexample as failing its
            # obligation, whatever the first loopback reads.
            try:
                want = key != owner[number] and not reading.holds(f, 0)
            except KeyError:
                continue
            name = "system.c_imp" if key[0] == "implementation" else "system.c_env_" + key[1]
            asked.append((number, f"-P {name}", want))
            if name in index:
                asked.append((number, f"-n {index[name]}", want))
        # The system's contract by number; a subcomponent's speaks another
        # language than the system's traces.
        for (contract, kind), f in contract_parts(obligations).items():
            name = {"c": "system.c", "a.k": "TA.k", "b.k": "TB.k"}[contract]
            name += "." + kind.upper()
            if name not in index or asynchronous or not readable(f):
                continue
            try:
                want = reading.holds(f, 0) if contract == "c" else "refused"
            except KeyError:
                continue
            asked.append((number, f"-n {index[name]}", want))
    script = check
    for i, (number, words, _) in enumerate(asked):
        for smt in ("", " -i"):
            script += f"echo {MARK}{2 * i + bool(smt)}\n"
            script += f"tesk_check_ltlspec_on_trace{smt} {words.replace(' -p', ' -c system -p')} {number}\n"
    script += f"echo {MARK}walk\ntesk_debug_property\n"
    try:
        done = run_stdin(tesk, work, script)
    except subprocess.TimeoutExpired:
        return problems + [f"{engine}: the questions ran out of time"]
    again = written()
    if again is None or {int(t.get("id")): trace_states(t) for t in again.values()} != lassos:
        return problems + [f"{engine}: the second run printed other traces"]
    answers = hybrid_answers(done.stdout)
    for i, (number, words, want) in enumerate(asked):
        for smt in (0, 1):
            got, lines = answers.get(2 * i + smt, (None, ""))
            tally["questions " + words.split()[0]] += 1
            label = f"{engine} trace {number}{' -i' if smt else ''} {words}"
            if want == "refused":
                tally["loopbacks refused"] += got is None
                if got is not None:
                    problems.append(f"{label}: answered {got} on a loopback the trace does not"
                                    f" come back to")
            elif got != want:
                problems.append(f"{label}: {got}, the printed steps say {want}"
                                f"{' (' + lines.strip()[-300:] + ')' if got is None else ''}")
    # The debugging walk over the failed obligations: each assumption and
    # guarantee it reads as at the printed steps.
    parts = contract_parts(obligations)
    for contract, kind, number, got in walk_lines(done.stdout.split(MARK + "walk")[-1]):
        f = parts.get((contract, kind))
        # Past operators are read by no evaluation of the printed steps.
        if f is None or asynchronous or number not in lassos or not readable(f):
            continue
        states, loops = lassos[number]
        if not loops or not comes_back(states, loops[0]):
            problems.append(f"{engine} walk: {contract} {kind} on trace {number} got {got},"
                            f" no reading at the printed steps")
            continue
        loop = walk_loopback(states, loops, owned.get(owner[number]))
        try:
            if loop is not None:
                want = Evaluation(states, loop).holds(f, 0)
            else:
                # Which loopback the walk took matters only where F reads
                # otherwise on another.
                readings = {Evaluation(states, l).holds(f, 0) for l in loops
                            if comes_back(states, l)}
                if len(readings) != 1:
                    tally["walks on a loopback the script cannot tell"] += 1
                    continue
                want = readings.pop()
        except KeyError:
            continue
        tally["walk verdicts compared"] += 1
        if got != want:
            problems.append(f"{engine} walk: {contract} {kind} on trace {number}: {got},"
                            f" the printed steps say {want}")
    if done.returncode != 0:
        problems.append(f"{engine}: tesk ended with status {done.returncode}:\n"
                        f"{done.stdout[-2000:]}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--mode", default="finite", choices=["finite", "word", "integer", "real",
                                                             "hybrid", "hybrid-integer",
                                                             "continuous"])
    parser.add_argument("--engines", default="default,bdd,ic3,bmc,auto")
    parser.add_argument("--wide", action="store_true")
    parser.add_argument("--async", dest="asynchronous", action="store_true")
    parser.add_argument("--fair", action="store_true")
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--size", type=int, default=0)
    parser.add_argument("--keep")
    ed.add_port_options(parser)
    args = parser.parse_args()
    ed.grow(args.size)
    if (args.events or args.params) and args.mode not in ("hybrid", "hybrid-integer",
                                                          "continuous"):
        parser.error("--events and --params take a mode of hybrid time")
    ed.widen(args.mode, args.events, args.params)
    tesk = os.path.abspath(args.tesk)
    engine = "ic3" if args.mode in ("integer", "real") else "bdd"
    rng = random.Random(args.seed)
    if args.mode in ("hybrid", "hybrid-integer", "continuous"):
        return hybrid_main(args, rng)
    tally = collections.Counter()
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            kyv, _, obligations, _, _ = ed.random_spec(rng, args.mode, args.asynchronous,
                                                       args.wide, args.size)
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            problems = []
            done = run(tesk, work, f"tesk_check_refinement -i s.kyv -a {engine}\n")
            traces, current = {}, None
            for line in done.stdout.splitlines():
                m = CHECK.search(line)
                if m:
                    current = (m.group(1), m.group(2))
                m = TRACE.search(line)
                if m and current is not None:
                    traces[current] = int(m.group(1))
            if done.returncode != 0:
                problems.append(f"refinement check failed:\n{done.stderr[-2000:]}")
            # Per trace: (formula text, expected answer or None, SMT too).
            asked = []
            for key, number in traces.items():
                obligation = obligations.get(key)
                # The asynchronous obligations speak of stuttering steps; past
                # operators are refused on traces.
                if obligation is not None and not args.asynchronous and pure_future(obligation):
                    asked.append((number, core(obligation), True))
                    asked.append((number, f"!({core(obligation)})", False))
                # Every refinement obligation asked by name of every trace: it holds
                # there exactly when the formula of its counterexamples fails.
                for other, formula in obligations.items():
                    if args.asynchronous or not pure_future(formula):
                        continue
                    name = ("system.c_imp" if other[0] == "implementation"
                            else "system.c_env_" + other[1])
                    asked.append((number, core(formula), ("formula", other)))
                    asked.append((number, ("-P", name), ("named", other)))
                subs = [g for g in subformulas(obligation) if pure_future(g)] if obligation else []
                for g in rng.sample(subs, min(5, len(subs))):
                    asked.append((number, core(g), None))
                    asked.append((number, f"!({core(g)})", None))
            script = f"tesk_check_refinement -i s.kyv -a {engine}\n"
            if args.fair:
                script += "set tesk_async_fairness 1\n"
            for number, text, _ in asked:
                for smt in ("", " -i"):
                    if isinstance(text, tuple):
                        script += f"tesk_check_ltlspec_on_trace{smt} -P {text[1]} {number}\n"
                    else:
                        script += f"tesk_check_ltlspec_on_trace{smt} -c system -p \"{text}\" {number}\n"
            answers = []
            if asked:
                done = run(tesk, work, script)
                answers = [m.group(1) is None for m in ANSWER.finditer(done.stdout)]
                if len(answers) != 2 * len(asked):
                    problems.append(f"{2 * len(asked)} questions, {len(answers)} answers:\n"
                                    f"{done.stderr[-2000:]}")
            if not problems:
                by = collections.defaultdict(dict)
                refutes = {}
                for (number, text, expected), sat, smt in zip(asked, answers[0::2],
                                                              answers[1::2]):
                    tally["questions"] += 1
                    if isinstance(expected, tuple):
                        if expected[0] == "formula":
                            refutes[(number, expected[1])] = sat
                            continue
                        tally["obligations by name on another's trace"] += (
                            traces.get(expected[1]) != number)
                        if sat == refutes[(number, expected[1])] or smt != sat:
                            problems.append(f"trace {number}: obligation {text[1]} by name"
                                            f" {'holds' if sat else 'fails'} (SMT {smt}), its"
                                            f" counterexamples' formula"
                                            f" {'holds' if refutes[(number, expected[1])] else 'fails'}")
                        continue
                    if sat != smt:
                        problems.append(f"trace {number}: SAT {sat}, SMT {smt} on {text}")
                    if expected is not None and sat != expected:
                        problems.append(f"trace {number}: the obligation's formula {text}"
                                        f" {'holds' if sat else 'fails'}")
                    by[number][text] = sat
                for number, seen in by.items():
                    for text, sat in seen.items():
                        if f"!({text})" in seen and seen[f"!({text})"] == sat:
                            problems.append(f"trace {number}: {text} and its negation"
                                            f" both {'hold' if sat else 'fail'}")
            tally["traces"] += len(traces)
            failures += bool(problems)
            ed.report(problems, n, args, kyv, "trace-ltl-")
            print(f"done {n}: {len(problems)} problems", flush=True)
    print(f"{args.count} specifications ({args.mode}{', async' if args.asynchronous else ''}),"
          f" {dict(tally)}, {failures} with disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
