#!/usr/bin/python3
"""Cross-level refinement verdicts (tesk_check_refinement -w) on random deep
hierarchies, against the local checks, every engine and z3.

The hierarchies are tree-diff's: a tree of components DEPTH levels deep,
each composite refined by two or three subcomponents in series, every
component with one contract k. With -w each obligation of a composite is
checked inside the whole architecture, where the connections alias its
ports: some composites pass an input straight to an output (o := i,
p := j), so that their parent sees that child's output equal to the
signal feeding it, which no local check knows. So:

  - every engine must give the reference engine's cross-level verdicts
    (bdd in modes finite and domains, ic3 in mode integer; bounded model
    checking must find every violation and invent none);
  - an obligation that holds locally holds in the whole architecture (the
    aliasing only removes behaviours);
  - z3 decides each cross-level obligation, rewritten over the free signals
    of the whole architecture (the system's inputs and the leaves'
    outputs), on lassos of a few states: one a lasso satisfies must be
    NOT OK;
  - every cross-level counterexample is replayed through z3 on that
    rewritten obligation.

With --async the refinements are asynchronous and only the engines are
compared (the components stutter, which the z3 lassos do not model).

Mode domains also checks hybrid time (bdd, ic3, bmc, auto; bdd not with
--async, as it refuses the constrained whole architecture) and the timed
domain (ic3, bmc, auto) against the discrete reference, on formulas
without then and previously.

Seeds 310101 to 310110 and 310200 to 310207 (finite, domains and integer,
depths 2 to 4, sizes 0 and 1, with and without --async): on asynchronous
hierarchies -w -j stopped with "system_inst.stutter" undefined wherever a
leaf contract nested "then" under "then" (seed 310203, size 1, hierarchy
1): the operand of the outer X was rewritten with the refined component's
own stutter event, which the system does not have. After it keeps each
symbol's own, 0 disagreements.

Not checked here: a synchronous composite over an asynchronous one. Its -j
obligations read the leaf contracts below the asynchronous level without
any stuttering, so -w -j can prove what the stuttering architecture
violates (-w refutes it one level up).

Seeds 347200 to 347239 (170 hierarchies: domains, finite, integer, with
--async, depth 2 to 4, sizes 0 and 1): 0 disagreements; 10,493
counterexamples and 5,551 of -j replayed.

Seeds 349906 (finite, 10 hierarchies), 349917 (integer, --async, 10),
349934 (domains, depth 4, 8) and 349946 (finite, --async, 10), every run
by the release build and by a clang build with the undefined-behaviour
checks, outputs compared: 0 disagreements.

Seed 356622 --async --size 1 (one hierarchy, 8 leaves, so the BDD engine
still checks its -j obligations) runs out of the 600 s limit in the -j
run. IC3 decides its 25 obligations in 0.6 CPU s and bounded model
checking in 0.6 s; the BDD engine, and auto, which is the BDD engine in
discrete time, pass the first three in seconds and stay in the fourth (an
environment obligation that holds) until stopped after 7.8 CPU minutes
(with "set oreg_justice_emptiness_bdd_algorithm EL_fwd", past 400 s as
well). The time is
the backward Emerson-Lei fixpoint over the tableau of all 8 leaf
contracts with the stuttering of the asynchronous composites (170 BDD
variables, 1.7 million live nodes): relational products and computed
cache misses (a 46% hit rate at the default 512K entries). The cost is
the tableau product's, as for the 12 leaves of seed 310110 that
set LEAVES_FOR_BDD. Seed 372804 (--async --size 1, 7 leaves) is the same:
the BDD engine takes 94 CPU s for its 21 -j obligations (IC3 0.65 s, the
same verdicts), and the run checks them twice (bdd, then auto), which on
a loaded machine is more than 600 s. The other 59 hierarchies of seeds
372801 to 372860 (--async --size 1): 0 disagreements.
Seed 375401 (6 hierarchies each in modes finite, domains, integer and
finite --async, depth 3): 0 disagreements, 1,467 counterexamples replayed.
Seeds 375514 to 375519 and 375587 to 375800 (release build), twice: 2
hierarchies each, one setting each by seed modulo 10 (finite, domains,
integer, finite --async, domains --async, integer --async, finite --size
1, integer --depth 4, domains --size 1, finite --depth 2 --size 1), then 3
each with the rotation shifted by five: 0 disagreements in 1,100
hierarchies, 91,921 counterexamples replayed (37,621 of them of -j). The
slowest seeds, on a machine at load average 25 to 35: 375751 (finite --size
1, second pass) 415 s and 375783 (domains --size 1) 236 s, the others
under 40 s. A third pass with the revision that mends the fuzzcmd
findings below (2 each, the rotation shifted by three; seeds 375514 to
375519 and 375587 to 375706 before it was stopped for time): 0
disagreements in 252 hierarchies.

Seeds 375951 to 376100 (release build), twice: 1 hierarchy each, one
setting each by seed modulo 10 (the rotation of 375587 to 375800), then 2
each with the rotation shifted by five; then every third seed, 1 each by
seed modulo 4 (finite --async --size 1, integer --depth 4 --size 1,
domains --async --size 1, finite --depth 4 --size 1): 0 disagreements in
500 hierarchies. The slowest, 376012 (second pass), took 356 s.

Seeds 376101 to 376250 (release build), twice: 1 hierarchy each, one
setting each by seed modulo 10 (the rotation of 375587 to 375800), then
(376101 to 376197 before it was stopped for time) 2 each with the
rotation shifted by five: 0 disagreements in 344 hierarchies. Seed
376133 (domains --size 1, second pass, 13 subcomponents) ran out of the
600 s limit in the BDD engine's -w -j run, as 356622 and 372804 above;
run again alone it took 445 s and agreed.

Seeds 376251 to 376400 (release build), twice: 1 hierarchy each, one
setting each by seed modulo 10 (the rotation of 375587 to 375800), then 2
each with the rotation shifted by five: 1 finding in 450 hierarchies. Seed
376398 (domains --size 1, 13 subcomponents) ran out of the 600 s limit in
the BDD engine's -w run in hybrid time (over 400 s alone, where IC3 took 6
s and bounded model checking 3 s): its images over nested past and future
operators on the range ports grew in the order the hybrid encoding first
builds, as satisfiability checks of hybrid time left dynamic reordering
off. Mended (reordering on in every time domain): 2.5 s, and the seed
agrees. From seed 376302 of the second pass on the runs had the revision
that switches BDD reordering on in hybrid time.

Seeds 376401 to 376550 (release build), twice: 1 hierarchy each, one
setting each by seed modulo 10 (the rotation of 375587 to 375800), then 2
each with the rotation shifted by seven (most of the second pass with
every engine at bmc_length 12, see tree-diff): 0 disagreements in 450
hierarchies, 39,791 counterexamples replayed (16,249 of them of -j). The
slowest, 376470 (integer --depth 4, second pass), took 222 s.

Seeds 376551 to 376600 (release build), three times: 1 hierarchy each,
one setting each by seed modulo 10 (the rotation of 375587 to 375800),
then 2 each with the rotation shifted by five, then 1 each by seed modulo
4 (finite --async --size 1, integer --depth 4 --size 1, domains --async
--size 1, finite --depth 4 --size 1): 0 disagreements in 200 hierarchies,
15,746 counterexamples replayed (6,697 of them of -j), no time-out (the
slowest 45 s).

Seeds 376601 to 376750 (release build), twice: 1 hierarchy each, one
setting each by seed modulo 10 (the rotation of 375587 to 375800), then 2
each with the rotation shifted by five: 0 disagreements in 450
hierarchies, 38,377 counterexamples replayed (15,327 of them of -j), no
time-out (the slowest, 376722, integer --depth 4, second pass, 262 s).

Seeds 376751 to 376800 (release build, 300 s limit each), after the
abstraction refiner of the SMT IC3 began to check the whole path in its
main solver: 1 hierarchy each, one setting each by seed modulo 10 (the
rotation of 375587 to 375800), then 2 each with the rotation shifted by
five, then 2 each in mode domains by seed modulo 4 plain, --async, --size
1 and --depth 4: 0 disagreements in 250 hierarchies, 31,227
counterexamples replayed (9,912 of them of -j), no time-out (the slowest
65 s).

Seeds 376801 to 376950 (release build, 600 s limit each), twice: 1
hierarchy each, one setting each by seed modulo 10 (the rotation of 375587
to 375800), then 2 each with the rotation shifted by five: 0 disagreements
in 450 hierarchies, 38,601 counterexamples replayed (16,298 of them of
-j), no time-out (the slowest 57 s). The runs from seed 376875 of the
second pass on had the revision that mends the tightening's walks (fuzzcmd
session 334827).
Seeds 376951 to 377050 (release build, 300 s limit each), after the SMT
solver's simplifier and if-then-else caches, the bit-vector clause
conversion's gate encodings, IC3's cubes of distinct literals and the
refiner's fallback to interpolation were merged: 1 hierarchy each, one
setting each by seed modulo 10 (the rotation of 375587 to 375800), then 2
each with the rotation shifted by five, then (376951 to 376969 before it
was stopped for time) 1 each by seed modulo 4 (finite --async --size 1,
integer --depth 4 --size 1, domains --async --size 1, finite --depth 4
--size 1): 0 disagreements in 318 hierarchies, 25,950 counterexamples
replayed (10,552 of them of -j), the slowest answered 36 s. One time-out:
376961 (integer --depth 4 --size 1, third pass) ran out of the 300 s
limit; run again alone it was still in IC3's -w -j run
(bmc_length 12, discrete time) when ended at 7 minutes, where the other seeds of
the setting answer in under 25 s. Left for a later look. On the sanitizer build 376952 and 376955
(integer) and 376961, 376971 and 376972 (domains), 1 each: 0
disagreements, no sanitizer report.

Not part of the test suite (needs z3):

    bench/tesk/crosslevel-diff.py TESK [--mode finite|domains|integer]
                                  [--depth D] [--count N] [--seed S]
                                  [--size Z] [--async] [--keep DIR]

Seeds 88071 to 88075 (release build), mode domains, 10 hierarchies each:
0 disagreements in 50 hierarchies (the slowest seed 60 s).

Seeds 377151 to 377300 (release build, 600 s limit each), three times: 1
hierarchy each, one setting each by seed modulo 10 (the rotation of
375587 to 375800), then 2 each with the rotation shifted by five, then 2
each with it shifted by three; every fifteenth seed once more on the
sanitizer build (1 each, the first rotation), and every tenth seed in
mode domains (1 each) with the revision that lets the BDD engine's hybrid
runs pass through open intervals: 0 disagreements in 775 hierarchies,
42,378 counterexamples replayed (27,581 of them of -j), no time-out (the
slowest, 377242 in the second pass, 120 s on a loaded machine), no
sanitizer report.

Seeds 385571 to 385590 (release build), mode domains, after the BDD
engine's hybrid runs began to pass through open intervals, twice: 1
hierarchy each, then 3 each: 0 disagreements in 80 hierarchies, 14,666
counterexamples replayed (3,710 of them of -j), no time-out (the slowest
seed 70 s).

Seeds 385591 to 385610 (release build), mode integer, after the SMT IC3's
preimage began to project only the step literals its transition needs,
four times: 1 hierarchy each, then 3 each, then 1 each --size 1, then 1
each --depth 4; and 385595 and 385600 on the sanitizer build, 1 each: 1
disagreement in 122 hierarchies, 12,811 counterexamples replayed (7,528
of them of -j), no time-out (the slowest seed 97 s), no sanitizer report.
Seed 385607 (--depth 4, hierarchy 0): IC3 and auto say BOUND_OK to the
-w -j implementation check of the system's k, where bounded model
checking shows NOT_OK and z3 a short lasso that violates it. The build
before the preimage change answers the same: left for a later look.
The bound was not the cause (-k 1000 answers the same, as fast): IC3's
refiner confirmed the real path and reading its model failed ("Invalid
model"), a refinement failure, which leaves the obligation unchecked. The
integer solver's internal search had dropped a variable of a held pinned
form's definition as one-sided and moved it, so the model broke the form's
equality. Mended: the seed agrees, with NOT_OK from IC3 and auto.

Seeds 385761 to 385860 (release build), mode integer, depths 3 and 4, 1
hierarchy each: 0 disagreements in 200 hierarchies, 25,470
counterexamples replayed (15,114 of them of -j), no time-out (the slowest
152 s). The build before the mend gives the same tally: the fault is too
rare to show in this range.

Seeds 377301 to 377450 (release build), three times: 1 hierarchy each,
one setting each by seed modulo 10 (the rotation of 375587 to 375800),
then 2 each with the rotation shifted by five, then 2 each with it
shifted by three: 1 disagreement in 750 hierarchies, some 63,000
counterexamples replayed (25,688 of them of -j), no time-out (the
slowest, 377393 in the third pass, 235 s). Seed 377432 (integer --async,
third pass, hierarchy 1): bounded model checking says NOT_OK to the
-w -j implementation check of the system's k, where the reference (IC3)
says BOUND_OK, as with seed 385607 above. Left open.

Seeds 377451 to 377650 (release build, 1200 s limit each): 1 hierarchy
each, one setting each by seed modulo 10 (the rotation of 375587 to
375800), then 2 each with the rotation shifted by five, 2 each shifted by
three and 1 each shifted by one; then 1 each at --depth 4 --size 1, mode
by seed modulo 3 (finite, domains, integer); on the sanitizer build 1
each, every tenth seed by the first rotation, every fifth shifted by
seven and every tenth from 377453 shifted by five: 0 disagreements in
1,460 hierarchies, 155,033 counterexamples replayed (61,614 of them of
-j), no time-out (the slowest, 377641 at --depth 4 --size 1, 162 s), no
sanitizer report.

Seeds 377651 to 377750 (release build), three times: 1 hierarchy each,
one setting each by seed modulo 10 (the rotation of 375587 to 375800),
then 3 each with the rotation shifted by five, then 1 each by seed modulo
4 (integer --async, integer --depth 4 --size 1, integer --size 1, domains
--depth 4): 0 disagreements in 500 hierarchies, 49,105 counterexamples
replayed (19,609 of them of -j), no time-out (the slowest, 377669 at
integer --depth 4 --size 1, 71 s).

Seeds 377751 to 377950 (release build): 1 hierarchy each, one setting
each by seed modulo 10 (the rotation of 375587 to 375800), then 2 each
with the rotation shifted by five; and the seeds ending in 5 on the
sanitizer build, 1 each by the first rotation: 0 disagreements in 600
hierarchies and 20 on the sanitizer build, 49,583 counterexamples
replayed (20,215 of them of -j), no time-out (the slowest 43 s), no
sanitizer report.

Seeds 377951 to 378150 (release build): 1 hierarchy each, one setting each
by seed plus five modulo 10 (the rotation of 375587 to 375800); and every
fifth seed from 378052 to 378147 on the sanitizer build by the same turn: 0
disagreements in 200 hierarchies and 20 on the sanitizer build, 14,779
counterexamples replayed (6,109 of them of -j), no time-out (the slowest 81
s), no sanitizer report.

Seeds 378151 to 378350 (release build): 1 hierarchy each, one setting each
by seed modulo 10 (the rotation of 375587 to 375800); and 378151 to 378155,
378201 to 378205, 378251 to 378255 and 378301 to 378305 on the sanitizer
build by the same turn: 0 disagreements in 200 hierarchies and 20 on the
sanitizer build, 17,618 counterexamples replayed (7,330 of them of -j), no
time-out (the slowest block of five seeds 77 s), no sanitizer report.

Seeds 378351 to 378550 (release build): 1 hierarchy each, one setting each
by seed modulo 10 (the rotation of 375587 to 375800); and every tenth seed
from 378355 to 378545 on the sanitizer build by the same turn: 0
disagreements in 200 hierarchies and 20 on the sanitizer build, 17,457
counterexamples replayed (6,817 of them of -j), no time-out (the slowest
block of five seeds 65 s), no sanitizer report.

Seeds 378551 to 378750 (release build): 1 hierarchy each, one setting each
by seed modulo 10 (the rotation of 375587 to 375800); and every tenth seed
from 378555 to 378745 on the sanitizer build by the same turn: 0
disagreements in 200 hierarchies and 20 on the sanitizer build, 16,818
counterexamples replayed (7,184 of them of -j), no time-out (the slowest
seed 124 s, at load average about 30), no sanitizer report.

Seeds 378751 to 378770 (release build), 5 hierarchies each, by seed modulo
3 finite, domains and integer; then 378771 to 378800 by the same turn,
--async on multiples of 4; and 378755 and 378765 on the sanitizer build: 0
disagreements in 250 hierarchies on the release build and 10 on the
sanitizer build, no sanitizer report.

Seeds 378801 to 378965 but 378959 (release build), by seed modulo 5
finite, domains, integer, integer --async and domains --async --depth 4,
3 hierarchies each up to 378839 and 2 after; and the seeds ending in 5
from 378805 to 379045 on the sanitizer build, 3 each by the same turn: 0
disagreements in 367 hierarchies on the release build (27,753
counterexamples replayed, 10,453 of them of -j) and 75 on the sanitizer
build, no time-out (the slowest seed 799 s, 378914 of --async --depth 4,
at load average about 40), no sanitizer report. Seeds 378966 to 379050
(and 378959) were not run on the release build.

Seeds 379051 to 379150 (release build), three times: 1 hierarchy each, one
setting each by seed modulo 10 (the rotation of 375587 to 375800), then 2
each with the rotation shifted by five, then 1 each with it shifted by
three; and the seeds ending in 5 on the sanitizer build, 1 each by the
first turn: 0 disagreements in 400 hierarchies on the release build (34,564
counterexamples replayed, 13,868 of them of -j) and 10 on the sanitizer
build, no time-out (the slowest seed 117 s), no sanitizer report.

Seeds 379151 to 379250 (release build), three times: 1 hierarchy each, one
setting each by seed modulo 10 (the rotation of 375587 to 375800), then 2
each with the rotation shifted by five, then (379151 to 379213 before it
was stopped for time) 1 each with it shifted by three: 0 disagreements in
363 hierarchies (31,898 counterexamples replayed, 12,940 of them of -j), no
time-out (the slowest, 379172 of integer --depth 4 in the second pass, 701
s at load average 40 to 55).

Seeds 379251 to 379330 (release build), three times: 1 hierarchy each, one
setting each by seed modulo 10 (the rotation of 375587 to 375800), then 1
each with the rotation shifted by five, then 1 each shifted by three: 0
disagreements in 240 hierarchies (20,258 counterexamples replayed, 8,391
of them of -j), no time-out (the slowest seed 145 s).

Seeds 379331 to 379450 (release build): 1 hierarchy each, one setting by
seed modulo 10 (the rotation of 375587 to 375800); then 2 each with the
rotation shifted by three; then 1 each by seed plus one modulo 4 finite
--async --size 1, integer --depth 4 --size 1, domains --async --size 1
and finite --depth 4 --size 1; and 379335, 379355, ..., 379445 on the
sanitizer build by the first rotation: 0 disagreements in 480 hierarchies
on the release build (23,951 counterexamples replayed) and 6 on the
sanitizer build, no time-out (the slowest seed 104 s), no sanitizer
report.
"""
import argparse
import collections
import importlib
import os
import random
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
ed = importlib.import_module("engine-diff")
td = importlib.import_module("tree-diff")

KINDS = {"i": "bool", "j": "range", "o": "bool", "p": "range"}
# The most leaves a tree may have for the BDD engine to check its -j
# obligations (seed 310110, size 1, hierarchy 4: 12 leaves, an environment
# obligation ran past 10 minutes with bdd, under a second with ic3).
LEAVES_FOR_BDD = 8


def instance(path):
    """The prefix of the instance of the node at PATH in the whole
    architecture ("" for the system, "c1.c0." for path "10")."""
    return "".join(f"c{m}." for m in path)


def walk(node, path=""):
    yield node, path
    for m, child in enumerate(node.children):
        yield from walk(child, path + str(m))


def aliases(root):
    """{global name: the free signal it is wired to}."""
    wired = {}
    for node, path in walk(root):
        pre = instance(path)
        for m, sources in enumerate(node.sources if node.children else ()):
            for port, source in sources.items():
                wired[f"{pre}c{m}.{port}"] = pre + source
        for port, source in (node.outputs.items() if node.children else ()):
            wired[pre + port] = pre + source

    def resolve(name):
        while name in wired:
            name = wired[name]
        return name
    return resolve


def cross_obligations(root):
    """{(type, proof type, cross-level contract name): formula over free
    signals}, {local key: cross-level key}, and the free signals' kinds."""
    resolve = aliases(root)
    found, keys, signals = {}, {}, {}
    for node, path in walk(root):
        if not node.children:
            continue
        pre = instance(path)
        local, local_signals = node.obligations()
        names = {name: resolve(pre + name) for name in local_signals}
        for name, kind in local_signals.items():
            signals[names[name]] = kind
        for (type_, proof, contract), formula in local.items():
            cross = (type_, proof, pre + contract)
            keys[(type_, proof, contract)] = cross
            found[cross] = ed.subst(formula, names)
    return found, keys, signals


def leaves(node, path):
    if not node.children:
        yield node, path
    for m, child in enumerate(node.children):
        yield from leaves(child, path + str(m))


def conj(fs):
    f = ("true",)
    for g in fs:
        f = ("and", f, g)
    return f


def leaf_obligations(root):
    """The obligations of -w -j: each composite's contract refined by the
    contracts of the leaves below it, all over the free signals."""
    resolve = aliases(root)
    found = {}

    def lifted(node, path):
        names = {port: resolve(instance(path) + port) for port in KINDS}
        return tuple(ed.subst(f, names) for f in node.contract)
    for node, path in walk(root):
        if not node.children:
            continue
        pre = instance(path)
        A, G = lifted(node, path)
        below = [(instance(p)[len(pre):], lifted(leaf, p)) for leaf, p in leaves(node, path)]
        norm = [("imp", a, g) for _, (a, g) in below]
        found[(node.type, "implementation", pre + "k")] = ("and", conj(norm), ("not", ("imp", A, G)))
        for m, (name, (a, _)) in enumerate(below):
            others = conj(norm[:m] + norm[m + 1:])
            found[(node.type, "environment", pre + name + "k")] = ("and", ("and", others, A),
                                                                 ("not", a))
    return found


def run_engines(tesk, work, domain, engines, cross, leaf=False):
    """tree-diff's runs, with -w when CROSS and -j when LEAF."""
    options = (" -w" if cross else "") + (" -j" if leaf else "")
    return td.run_engines(tesk, work, domain, engines, options)


def one_case(tesk, work, z3, root, mode, asynchronous, tally):
    problems = []
    integer = mode == "integer"
    lasso_mode = "integer" if integer else "finite"
    reference_engine = "ic3" if integer else "bdd"
    engines = ["ic3", "bmc", "auto"] if integer else ["bdd", "ic3", "bmc", "auto"]
    local = run_engines(tesk, work, "discrete", [reference_engine], False)
    runs = {"discrete": run_engines(tesk, work, "discrete", engines, True)}
    if mode == "domains":
        # The whole asynchronous architecture constrains its runs (the
        # frame conditions of the stuttering components), and the BDD engine
        # of hybrid time refuses models with constraints.
        hybrid = ["ic3", "bmc", "auto"] if asynchronous else ["bdd", "ic3", "bmc", "auto"]
        runs["hybrid"] = run_engines(tesk, work, "hybrid", hybrid, True)
        runs["timed"] = run_engines(tesk, work, "timed", ["ic3", "bmc", "auto"], True)
    # With many leaves the BDD engine's tableau of a -j obligation (every
    # leaf contract at once) can take many minutes where IC3 takes one
    # second: such trees compare IC3 and bounded model checking only.
    leaf_engines = engines
    if sum(1 for _ in leaves(root, "")) > LEAVES_FOR_BDD and not integer:
        leaf_engines, leaf_reference = ["ic3", "bmc"], "ic3"
    else:
        leaf_reference = reference_engine
    leaf = {"discrete -j": run_engines(tesk, work, "discrete", leaf_engines, True, True)}
    for label, found in [("local", local)] + list(runs.items()) + list(leaf.items()):
        if isinstance(found, str):
            problems.append(f"{label}: {found}")
    if problems:
        return problems
    check_leaf(z3, root, leaf, leaf_reference, lasso_mode, asynchronous, problems, tally)
    obligations, keys, signals = cross_obligations(root)
    reference = runs["discrete"][reference_engine][0]
    if set(reference) != set(obligations):
        problems.append(f"cross-level checks {sorted(set(reference) ^ set(obligations))} "
                        "differ from the expected ones")
    for key, got in reference.items():
        tally[got] += 1
        if integer and got not in ("OK", "NOT_OK"):
            problems.append(f"reference {reference_engine} {key}: {got}")
    for domain, found in runs.items():
        for engine, (verdicts, _) in found.items():
            if (domain, engine) == ("discrete", reference_engine):
                continue
            for key, want in reference.items():
                got = verdicts.get(key)
                if got not in ed.allowed(engine, want, False):
                    problems.append(f"{domain} {engine} -w {key}: {got}, reference {want}")
    if asynchronous:
        return problems
    for key, got in local[reference_engine][0].items():
        cross = keys.get(key)
        if got == "OK" and reference.get(cross) != "OK":
            tally["local OK"] += 1
            problems.append(f"{key} holds locally, -w {cross} is {reference.get(cross)}")
        elif got == "NOT_OK" and reference.get(cross) == "OK":
            tally["aliasing proves"] += 1
    td.lasso_check(z3, obligations, list(obligations), signals, runs, lasso_mode, tally,
                   problems, name=lambda key: f"-w {key}")
    return problems


def pass_through(rng, root):
    """Wire some composites' outputs straight to their inputs (o := i,
    p := j): in the whole architecture the parent then sees a child's
    output equal to the signal that feeds it, which no local check knows."""
    for node in root.all():
        if node.children:
            for port, source in (("o", "i"), ("p", "j")):
                if rng.random() < 0.3:
                    node.outputs[port] = source


def check_leaf(z3, root, runs, reference_engine, lasso_mode, asynchronous, problems, tally):
    obligations = leaf_obligations(root)
    _, _, signals = cross_obligations(root)
    reference = runs["discrete -j"][reference_engine][0]
    if set(reference) != set(obligations):
        problems.append(f"-j checks {sorted(set(reference) ^ set(obligations))} "
                        "differ from the expected ones")
    for engine, (verdicts, _) in runs["discrete -j"].items():
        for key, want in reference.items():
            got = verdicts.get(key)
            if got not in ed.allowed(engine, want, False):
                problems.append(f"-w -j {engine} {key}: {got}, reference {want}")
    if asynchronous:
        return
    order = [k for k in obligations if k in reference]
    for key in order:
        tally["-j " + reference[key]] += 1
    td.lasso_check(z3, obligations, order, signals, {"discrete -j": runs["discrete -j"]},
                   lasso_mode, tally, problems, name=lambda key: f"-w -j {key}",
                   who=lambda domain, engine: engine,
                   label=lambda domain, engine, key: f"-w -j {engine} {key}", prefix="-j ")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--mode", default="finite", choices=["finite", "domains", "integer"])
    parser.add_argument("--depth", type=int, default=3)
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--size", type=int, default=0)
    parser.add_argument("--async", dest="asynchronous", action="store_true")
    parser.add_argument("--keep")
    args = parser.parse_args()
    z3 = shutil.which("z3")
    if z3 is None:
        print("z3 is not installed: skipped")
        return 77
    if args.size > 0:
        ed.TOP = 3 + 2 * args.size
    tesk = os.path.abspath(args.tesk)
    rng = random.Random(args.seed)
    tally = collections.Counter()
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            gen = ed.Generator(rng, args.mode, False, args.size)
            root = td.Node(rng, gen, "", args.depth, args.mode)
            pass_through(rng, root)
            kyv = "".join(node.text(args.mode, args.asynchronous) for node in root.all())
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            problems = one_case(tesk, work, z3, root, args.mode, args.asynchronous, tally)
            if problems:
                failures += 1
            ed.report(problems, n, args, kyv, "w")
    print(f"{args.count} hierarchies ({args.mode}, depth {args.depth}), "
          f"{dict(sorted(tally.items()))}, {failures} with disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
