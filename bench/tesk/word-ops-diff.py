#!/usr/bin/python3
"""Word operators: the BDD engine, IC3 and bounded model checking on
entailments with no state.

Random systems with two unsigned word inputs a, b and a signed one c, all
of one width, no behaviour and no contract but TRUE; each of six
entailments is "always (t1 REL t2) BY TRUE" over terms of +, -, *, unary
-, shifts by constants below the width, and, or, xor, not, division and
remainder by non-zero constants, resize(extend(t, n)), min, max, ?:,
signed() and unsigned() (toint() around both sides of some comparisons).
The inputs are free in every state, so the entailment holds iff the
comparison holds for every value of the inputs. The BDD engine and IC3
must give the same verdict; bounded model checking (bound 3) must find a
counterexample exactly where they say NOT OK, and may say nothing more
than UNKNOWN elsewhere. A run past the time limit is a problem too.

With "hybrid" the checks run in hybrid time. No bound is set for IC3,
which in hybrid time it would bound too.

Seeds 380101 to 380120 (10 systems each, width 4, drawn by a first form
of this script with both terms 3 levels deep) and 380121 to 380200 (10
each, by seed modulo 4 widths 6 and 8 in discrete time, 5 and 4 in hybrid
time): bounded model checking of an entailment ran past 120 s at bound 3
where the other engines answered at once (four systems of seeds 380103 to
380105): the tableau walked the tree that the bit graph of a word
comparison unfolds to, once for each temporal operator. Mended: they
now answer in under 0.1 s, as the other engines do. Four
systems of width 8 (seeds 380133, 380137, 380145 and 380157) kept the BDD
engine past 120 s on products of two word inputs; IC3 and bounded model
checking agree there. Not the multipliers: the image of a state set over
the inputs' current bits through the tableau's relation over their next
bits conjoined the two whole before any bit could be quantified (each of
the four reduced to one entailment took over 120 CPU s in the second
forward step). Mended by quantifying first the variables a cluster does
not read, and by taking the clusters alone when the set reads none of
the quantified variables (the fair states' backward step); comparisons
no longer build the difference's sum bits. The four entailments take 2
to 4.5 CPU s. Seeds 380101 to 380200 at widths 6 and 8 (1,000 systems
each, the BDD engine alone, 30 CPU s a system): width 6, 61 CPU s in all
before, 33 s after, the slowest 3.7 s before, 0.8 s after; width 8,
1,529 s and 36 time-outs before, 780 s and 10 after, the same verdicts
wherever both answered. Two of the 10 left, reduced: a product of three
inputs under mod and a min of products, 39 and 24 CPU s even with
dynamic reordering off. Seeds 380201 to 380260
(by seed modulo 3: width 5, depth 6; width 6, depth 5; width 5, depth 6
in hybrid time): 0 problems in 600 systems.

Seeds 380601 to 380800 (release build), twice: 5 systems each, by seed
modulo 4 width 5 depth 6, width 6 depth 5, width 5 depth 6 in hybrid
time and width 4 depth 7, then (380601 to 380697 before it was stopped
for time) 10 each with the turn shifted by one; and every seed, 3 each
by the sanitizer build (widths 4 to 6, depths 4 to 6, a third in hybrid
time): 0 problems in 2,570 systems. With depth 16 (seed 380701, width 4)
IC3 runs past 120 s and 5 GB on one entailment that the BDD engine and
bounded model checking answer at once: min, max and ?: name their
operands twice, and nested ones make a graph whose tree the checks walk
(a chain of 18 max(t, b) takes seconds in every engine, and each further
level about doubles it; tesk_check_syntax too). Open.

The BDD engine alone on width 8, depth 4 (release, 30 CPU s a system,
the draws of this script), seeds 380101 to 380200 with 10 systems each
and 380601 to 381300 with one each: the block that keeps the tableau
variables below their anchor began at a word's first bit and so held the
bits of every word interleaved with it while the product was built. Each
automatic reordering then could move nothing, three made the next wait
128 times the live nodes, and G(a*b >= c) -> G(b*a >= c) over three 8-bit
inputs grew to 2.5 million nodes before one sifting, once the block was
freed, took it to 35,000 in 8 s. The block now starts at the bit its
tableau variables go below, and its freeing keeps the wait the
reorderings earned unless it held half of the levels or more. Seeds
380101 to 380200: 802 CPU s and 10 time-outs before (the ten listed
above), 163 s and none after, the slowest 7.6 s (a min of products);
the product of three inputs under mod 126 s alone before, 0.2 s after.
Seeds 380601 to 381300: 793 s and 12 time-outs before, 184 s and 1 after
(381017, a difference of products of three inputs, 55 s alone: its
diagrams reach 3.3 million nodes, which a sifting there cuts by 8%;
open). The same verdicts wherever both answered; the BDD goldens and
pipelines of 100 and 200 relays print the same. This script on seeds
380102, 380122, 380130 and 380176 (10 each, width 8): 0 problems in 40
systems.

Seeds 381301 to 381500 (release build), twice: 5 systems each, by seed
modulo 4 width 5 depth 6, width 6 depth 5, width 5 depth 6 in hybrid time
and width 4 depth 7, then 10 each with the turn shifted by one: 1 problem
in 3,000 systems. Seed 381497 (second pass, width 5 depth 6 in hybrid
time), system 6: IC3 ran past the 120 s limit where the BDD engine and
bounded model checking refute all six entailments; nested min, max and ?:
over word inputs, as with seed 380701 above. Open. (From seed 381352 of
the second pass on the runs had the revision that switches BDD reordering
on for hybrid refinement checks; validation checks had it on before.)

Seed 381497, system 6, again (release build): IC3 took 11 s on the
entailment with the product a * (a << 0), and 249 s with xor a in its
place, nearly all in one refinement check of the abstraction (a trace of
seven steps), where the lazy bit-vector solver refuted some 20,000
assignments to 346 atoms one by one. Not the product: over a symbol table
with an enumeration (as these systems have in hybrid time) the SMT
encoder lifted the choices above every comparison of words, and the
tableau's fairness held a comparison per path through them, two dozen a
step. Mended: comparisons of words over two choices or more stay whole
(those over one are lifted as before: kept whole too, they made IC3's
refinement check of tests/regress/tesk/word_abs.kyv in discrete time take
23 s against 15); the two entailments take 1.1 s, the system 1.4 s where
it took 15.7 s. IC3 alone on the 750 systems of seeds 381301 to 381500 in
hybrid time drawn as in the two passes above (5 each where the seed is 2
modulo 4, 10 where it is 1; 120 s a system): 683 s before, 439 s after,
no time-outs, the same verdicts; 381458 system 3 took 81 s before, 0.6 s
after. This script on the same 750 systems: 0 problems.

Seeds 382001 to 382200 (release build), twice: 5 systems each, by seed
modulo 4 width 5 depth 6, width 6 depth 5, width 5 depth 6 in hybrid time
and width 4 depth 7, then 10 each with the turn shifted by three: 1
problem in 3,000 systems. Seed 382059 (second pass, width 5 depth 6 in
hybrid time), system 3: IC3 ran past the 120 s limit (four entailments
are refuted by the BDD engine and bounded model checking, two hold). Alone
it is p1, always ((b * a) > (max(...) and (...))) over nested max, ?: and
a product of two word inputs: IC3 past 40 s in hybrid time, 0.1 s in
discrete time, the BDD engine 1.1 s. The campaign ran before the encoder
kept comparisons of words over two choices or more whole (seed 381497
above); with it p1 takes 0.2 s and the system 0.4 s, and this script on
the seed's ten systems finds 0 problems (without it p1 ran past 90 s).

Seeds 382701 to 382800 (release build), twice: 5 systems each, by seed
modulo 4 width 5 depth 6, width 6 depth 5, width 5 depth 6 in hybrid time
and width 4 depth 7, then 10 each with the turn shifted by one; then
(382701 to 382729 before it was stopped for time) 10 each in hybrid time,
width 5 depth 7 for the even seeds and width 6 depth 6 for the odd: 0
problems in 1,790 systems, no time-out (the slowest seed 382719, third
pass, 197 s for its ten systems). The runs had the encoder that keeps
comparisons of words over two choices or more whole.

Seeds 382901 to 383100 (release build), twice: 5 systems each, by seed
modulo 4 width 5 depth 6, width 6 depth 5, width 5 depth 6 in hybrid time
and width 4 depth 7, then 10 each with the turn shifted by one: 1 problem
in 3,000 systems, left. Seed 383010 (first pass, system 2, hybrid time):
IC3 ran past the 120 s limit where the BDD engine and bounded model
checking say NOT OK to all six entailments at once. It is p5,
"always (toint(((((a / 1) >> 1) * max(b, a)) mod 7) + 5 * ((((a mod 7) +
(a or b)) + b) / 5)) = toint(((((b * a) * (a and 14)) - ((b * a) * (a <<
3))) mod 12) << 2))" over 5-bit words: alone it takes IC3 under a second,
with one more input port that no formula reads (a Boolean will do) it
takes over 40 s in hybrid time, 0.1 s in discrete time, and with
b > a ? b : a for the max 12 s. The time goes to the SMT solver's
propagation under the hybrid encoding's liveness search.

Seeds 383601 to 383700 (release build), after the abstraction refiner of
the SMT IC3 began to check the whole path in its main solver: 3 systems
each, by seed modulo 4 width 5 depth 6, width 6 depth 5, width 5 depth 6
in hybrid time and width 4 depth 7; then 6 each with the turn shifted by
one; then 4 each in hybrid time, width 5 depth 6 for the even seeds and 4
depth 7 for the odd: 0 problems in 1,300 systems, no time-out (the
slowest, 383650 in hybrid time, 59 s in the first pass and in the third,
which draw the same first systems; the BDD engine held most of it).

Seed 383010, system 2, again (release build, after the whole-path check
of the refiner): IC3 answers the system in 0.4 s in hybrid time, and p5
alone in 0.2 to 0.3 s with or without further input ports that no formula
reads (one Boolean, a signed word, or up to 16 Booleans or 5-bit words),
and with b > a ? b : a for the max; with the whole-path check switched
off in the same build the system runs past 60 s, p5 with one unused
Boolean takes 27 s, and p5 alone with the ?: for the max 12 s. The time was the interpolating
solver confirming the real counterexample, one refuted assignment of
words at a time; an unused input changed only how long that search took.
IC3 on the 750 systems of seeds 381301 to 381500 in hybrid time drawn as
above (5 each where the seed is 2 modulo 4, 10 where it is 1): 331 s in
all with the check, the slowest 2.6 s (381370 system 4); 574 s without
it, the slowest 11.9 s (381422 system 2); the same verdicts in every
engine, 0 problems in both runs.
Seeds 383801 to 384000 (release build), twice: 3 systems each, by seed
modulo 4 width 5 depth 6, width 6 depth 5, width 5 depth 6 in hybrid time
and width 4 depth 7; then 6 each with the turn shifted by one: 0 problems
in 1,800 systems, no time-out (the slowest, 383949 in hybrid time, 68 s).
The runs from seed 383874 of the second pass on had the revision that
mends the tightening's walks (fuzzcmd session 334827).

Seeds 384501 to 384700 (release build), after the SMT solver began to
keep its simplifier's unchanged results and its if-then-else definitions
over pops, the bit-vector clause conversion to state multiplexers and
carries over their inputs, IC3 cubes to hold each literal once and the
refiner to leave a path its main solver fails on to interpolation: 2
systems each, by seed modulo 4 width 5 depth 6, width 6 depth 5, width 5
depth 6 in hybrid time and width 4 depth 7; then 8 each with the turn
shifted by one; then 6 each in hybrid time, width 5 depth 6 for the even
seeds and 4 depth 7 for the odd: 0 problems in 3,200 systems, no time-out
(the slowest seed 29 s, 384549 in hybrid time). On the sanitizer build 24
of these seeds, 3 systems each (width 5 depth 6 in hybrid time, width 4
depth 7 and width 6 depth 5 in discrete time): 0 problems in 72 systems,
no sanitizer report.

Seeds 384701 to 384900 (release build), three times: 2 systems each, by
seed modulo 4 width 5 depth 6, width 6 depth 5, width 5 depth 6 in hybrid
time and width 4 depth 7; then 8 each with the turn shifted by one; then 6
each in hybrid time, width 5 depth 6 for the even seeds and 4 depth 7 for
the odd; and every eighth seed on the sanitizer build, 3 each by the first
turn: 0 problems in 3,275 systems, no time-out (the slowest seed 53 s,
384717 in the second pass), no sanitizer report.

Not part of the test suite:

    bench/tesk/word-ops-diff.py TESK SEED COUNT [WIDTH] [-tesk-discrete-time|hybrid] [DEPTH]

Seeds 385611 to 385630 (release build), hybrid time, after the BDD
engine's hybrid runs began to pass through open intervals: 3 systems
each, width 5 depth 6; then 8 each, width 4 depth 7: 0 problems in 220
systems.

Seeds 385901 to 386100 (release build), three times: 3 systems each, by
seed modulo 4 width 5 depth 6, width 6 depth 5, width 5 depth 6 in hybrid
time and width 4 depth 7; then 6 each with the turn shifted by one; then
6 each in hybrid time, width 5 depth 6 for the even seeds and 4 depth 7
for the odd: 0 problems in 3,000 systems, no time-out (the slowest seed
77 s, 385917 in the second pass).

Seeds 386622 to 386640 (release build): 4 systems each, by seed modulo 4
width 5 depth 6, width 6 depth 5, width 5 depth 6 in hybrid time and width
4 depth 7; then 12 each with the turn shifted by one, 8 each shifted by
two and 4 each shifted by three; then one each of the seeds ending in 5
(the first turn), 0 (the third) and 3 and 8 (the fourth) on the sanitizer
build: 0 problems in 532 systems on the release build and 8 on the
sanitizer build, no time-out (the slowest seed 54 s).

Seeds 389091 to 389120 (release build): 4 systems each, by seed modulo 4
width 5 depth 6, width 6 depth 5, width 5 depth 6 in hybrid time and width
4 depth 7; then 8 each with the turn shifted by one and 4 each shifted by
two; then the runs of 389092, 389095, 389099, 389102, 389105, 389109,
389112, 389115 and 389119 (one run in ten, the turns in rotation) on the
sanitizer build: 0 problems in 480 systems on the release build and 48 on
the sanitizer build, no time-out (the slowest run 63 s), no sanitizer
report.

Seeds 389661 to 389670 (release build), 3 systems each, width 4 depth 6,
hybrid time on odd seeds and discrete time on even ones; then 389665 on the
sanitizer build: 0 problems in 30 systems on the release build and 3 on the
sanitizer build, no sanitizer report.

Seeds 390461 to 390470 (release build), 3 systems each at depth 5, width 6
in hybrid time on odd seeds and width 4 in discrete time on even ones;
then 390465 on the sanitizer build: 0 problems in 30 systems on the
release build and 3 on the sanitizer build, no sanitizer report.

Seeds 391071 to 391080 (release build), 3 systems each at depth 5, width 6
in hybrid time on odd seeds and width 4 in discrete time on even ones; and
391075 on the sanitizer build: 0 problems in 30 systems on the release
build and 3 on the sanitizer build, no sanitizer report.

Seeds 391309 to 391318 (release build), 3 systems each at depth 5, width 6
in hybrid time on odd seeds and width 4 in discrete time on even ones: 0
wrong verdicts in 30 systems on the release build; the BDD engine ran out
of the 120 s limit on one system of 391313 (hybrid, width 6), which it
decides alone in 270 s (287 s on the build before the tenth rule), IC3 and
bounded model checking at once.

Where the BDD engine's time goes on products (release build, perf): not
in turning the clusters' ADDs into BDDs, which takes under 1% of the
samples; the frame that converts an expression holds its evaluation to
an ADD, and 85 to 90% of that is automatic group sifting fired by node
creation while the ADDs of a comparison are built. Seed 381017, p5 alone:
97 CPU s, of which two siftings take 84 s: 13 s at 3.3 million nodes and
71 s at 6.1 million (fired inside the negation of a comparison's ADD of
some 3 million nodes, which an ADD can only copy), each cutting 8 to 9%.
The entailment (always (a * b >= unsigned(c))) -> (always (b * a >=
unsigned(c))) over three inputs of one width: 0.15 s at 9 bits, 0.9 s at
10, 13 to 15 s at 11, of which the reorderings take 13 s (the last three
at 0.9, 1.25 and 0.9 million nodes, 2 to 5 s each). With reordering off
10 bits take 87 s and 2.4 GB, 11 bits 100 s and 4 GB; with the wait for
the next reordering always twice the live nodes (no longer waits after
siftings that gain little) 11 bits take 32 s. Running a due reordering
only after the interrupted operation has unwound, so that it sifts no
half-built result, took p5 to 84 s but 9 bits to 0.29 s, 10 to 1.3 s and
11 to 16.6 s; not kept. Each sifting is bound by its swaps over levels
of 100,000 nodes and more (memory latency). A sifting that gains under a
tenth (before: a twentieth) now makes the wait for the next longer: p5
30 CPU s (97 before; the system 33 s, 101 before), 10 bits 0.4 s (0.8),
9 and 11 bits as before. The
BDD engine alone (30 CPU s a system) on seeds 380101 to 380200 (10 each)
and 380601 to 381300 (one each), width 8 depth 4: 237 s before, 227 s
after, the same verdicts wherever both answered; 381017 still runs past
30 s (the slowest others 14 s and 12 s, unchanged).

Seeds 391581 to 391600 (release build): 4 systems each, by seed modulo 4
width 5 depth 6, width 6 depth 5, width 5 depth 6 in hybrid time and width
4 depth 7; then 8 each with the turn shifted by three; and 391585 on the
sanitizer build: 0 problems in 240 systems on the release build and 4 on
the sanitizer build, no time-out (the slowest run 12 s), no sanitizer
report.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

from teskrun import usage_status


def main():
    usage = "usage: word-ops-diff.py TESK SEED COUNT [WIDTH] [-tesk-discrete-time|hybrid] [DEPTH]"
    status = usage_status(usage, __doc__, 3)
    if status is not None:
        return status
    tesk = os.path.abspath(sys.argv[1])
    seed = int(sys.argv[2])
    count = int(sys.argv[3])
    width = int(sys.argv[4]) if len(sys.argv) > 4 else 4
    domain = sys.argv[5] if len(sys.argv) > 5 else "-tesk-discrete-time"
    depth = int(sys.argv[6]) if len(sys.argv) > 6 else 4
    rng = random.Random(seed)
    half = 1 << (width - 1)

    def leaf(signed):
        r = rng.random()
        if signed:
            if r < 0.5:
                return "c"
            if r < 0.7:
                return "signed(a)"
            v = rng.randrange(-half, half)
            return f"(-0sd{width}_{-v})" if v < 0 else f"0sd{width}_{v}"
        if r < 0.4:
            return "a"
        if r < 0.7:
            return "b"
        if r < 0.8:
            return "unsigned(c)"
        return f"0ud{width}_{rng.randrange(1 << width)}"

    def term(d, signed):
        if d == 0 or rng.random() < 0.25:
            return leaf(signed)
        k = rng.randrange(13)

        def sub():
            return term(d - 1, signed)

        const = f"0sd{width}_" if signed else f"0ud{width}_"
        if k < 3:
            return f"({sub()} {'+-*'[k]} {sub()})"
        if k == 3:
            return f"(- {sub()})"
        if k in (4, 5):
            return f"({sub()} {'<<' if k == 4 else '>>'} {rng.randrange(width)})"
        if k == 6:
            return f"({sub()} {rng.choice(['and', 'or', 'xor'])} {sub()})"
        if k == 7:
            return f"(not {sub()})"
        if k in (8, 9):
            return f"({sub()} {'/' if k == 8 else 'mod'} {const}{rng.randrange(1, half)})"
        if k == 10:
            return f"resize(extend({sub()}, {rng.randrange(1, 4)}), {width})"
        if k == 11:
            op = "max" if rng.random() < 0.5 else "min"
            return f"({op}({sub()}, {sub()}))"
        # Four draws over two names, as the campaigns below drew them.
        first = {"a": "a", "b": "b", "c": "a", "d": "b"}[rng.choice("abcd")]
        return f"({first} = {rng.choice(['a', 'b'])} ? {sub()} : {sub()})"

    def formula():
        signed = rng.random() < 0.4
        t1, t2 = term(depth, signed), term(depth - 1, signed)
        if rng.random() < 0.2:
            t1, t2 = f"toint({t1})", f"toint({t2})"
        return f"always ({t1} {rng.choice(['<', '<=', '=', '!=', '>', '>='])} {t2})"

    bad = 0
    for n in range(count):
        props = [formula() for _ in range(6)]
        body = "\n".join(f"    ENTAILMENT NAME p{j} := {p} BY k.GUARANTEE;"
                         for j, p in enumerate(props))
        kyv = f"""COMPONENT system
  INTERFACE
    INPUT PORT a: word[{width}];
    INPUT PORT b: word[{width}];
    INPUT PORT c: signed word[{width}];
    OUTPUT PORT o: boolean;
    CONTRACT k
      assume: TRUE;
      guarantee: TRUE;
  REFINEMENT
    SUB l: Leaf;
    CONNECTION o := l.o;
{body}
COMPONENT Leaf
  INTERFACE
    OUTPUT PORT o: boolean;
"""
        work = tempfile.mkdtemp(prefix="word-ops-")
        with open(os.path.join(work, "w.kyv"), "w") as f:
            f.write(kyv)
        verdicts = {}
        for engine in ("bdd", "ic3", "bmc"):
            with open(os.path.join(work, "r.cmd"), "w") as f:
                f.write(("set bmc_length 3\n" if engine == "bmc" else "") +
                        f"tesk_check_validation_prop -i w.kyv -a {engine}\nquit\n")
            args = [tesk, "-quiet"] + ([domain] if domain != "hybrid" else []) + ["-source", "r.cmd"]
            try:
                run = subprocess.run(args, cwd=work, capture_output=True, text=True,
                                     stdin=subprocess.DEVNULL, timeout=120)
                out = run.stdout + run.stderr
            except subprocess.TimeoutExpired:
                out = "TIMEOUT"
            found = {m.group(1): m.group(2)
                     for m in re.finditer(r"Entailment (p\d+): (OK|NOT OK)", out)}
            for m in re.finditer(r"Unknown result found for Entailment (p\d+)", out):
                found[m.group(1)] = "UNKNOWN"
            verdicts[engine] = (found, out)
        problems = []
        for j, p in enumerate(props):
            b, i, m = (verdicts[e][0].get(f"p{j}") for e in ("bdd", "ic3", "bmc"))
            if None in (b, i, m) or b != i or (b == "NOT OK") != (m == "NOT OK"):
                problems.append(f"p{j}: bdd {b}, ic3 {i}, bmc {m}: {p}")
        if problems:
            bad += 1
            print(f"system {n} (seed {seed}):\n  " + "\n  ".join(problems))
            for engine, (_, out) in verdicts.items():
                if out == "TIMEOUT":
                    print(f"  {engine}: time-out")
            print(kyv)
        shutil.rmtree(work)
    print(f"{count} systems (seed {seed}, width {width}): {bad} with problems")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
