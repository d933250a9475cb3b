#!/usr/bin/python3
"""Contract-check verdicts of every engine and time domain against each other.

Random synchronous specifications: a system refined by two subcomponents
over Boolean, enumerative and small range ports, contract formulas in full
LTL (always, in the future, then, until, releases and the past operators),
a second system contract and declared validation properties (consistency,
possibility, entailment).

Modes:
  finite   discrete time; the BDD engine is the reference. IC3 and auto
           must give its verdicts; bounded model checking must find every
           violation within the bound and never one that does not exist
           (BOUND OK or UNKNOWN where the BDD engine proves).
  domains  the same kind of specifications without "then" and "previously",
           whose meaning does not depend on the time domain (they do not
           look at single steps): hybrid time (bdd, bmc, ic3, auto) and the
           timed domain (bmc, ic3, auto) must give the discrete BDD verdicts,
           bounded engines as above.
  integer  the range ports become integers under linear constraints;
           discrete time, IC3 against bounded model checking: every NOT OK of
           one must be a NOT OK of the other (IC3's within the bound), and
           IC3 must decide every obligation.
  integer-domains  integer ports and the formulas of "domains": hybrid time
           and the timed domain must give the discrete IC3 verdicts.
  real     as integer, the ports real (dense: x > 0 & x < 1 has values).
  word     as finite, the range ports unsigned words of 3 bits (modular
           terms, unsigned comparisons; z3 reads them as bit-vectors).
  word-domains  word ports and the formulas of "domains": hybrid time and
           the timed domain must give the discrete BDD verdicts.

Modes without an oracle, the engines of one time domain against its
reference engine (which must decide every obligation):
  hybrid      finite ports in hybrid time with every operator, then,
              previously and next among them: the default engine against
              bdd, ic3, auto and bmc.
  hybrid-integer  as hybrid, the range ports integers (bdd abstracts their
              predicates), without then, previously and next.
  continuous  as hybrid, the range ports continuous and read by der too
              (bdd refuses them).
  timed       the formulas of domains and bounded operators over time from
              now (F [0, 2] p): ic3 against auto and bmc.

With --signed the words of word and word-domains are signed (signed
comparisons; constants at or above half the range written negative).

With --events (modes hybrid, hybrid-integer, continuous and timed) the
system has an event input e0, an array of two events ea, arrays of two
Booleans ba and of two range ports na (integers with continuous ports, whose
arrays are refused) and an output array yb; a reads ea[0] as its event f, b
reads ba[0], and e0, ea[1], ba[1] and na are read only by the system's
contracts and validation properties. With --params the system has the
parameters p0 (Boolean), pn (of the range ports' type, real with continuous
ports) and pa (an array of two Booleans); a reads p0 and b pa[0] as
parameters of their own. Events are read neither under next nor by the
step predicates (the language refuses them there). Without these options
the generator draws what it drew before. In hybrid-integer --params the BDD
engine refuses a predicate that reads the integer pn beside a port that
changes (its Boolean abstraction keeps each step's predicates consistent
alone, which would let pn take another value at each step): that check of
the BDD engine gives no verdicts and is counted as "bdd declines
refinement" or "bdd declines validation", its other check and the other
engines compared as before. The same refusal anywhere else, or any other
error beside it, is a failure.

Seed 346010 (timed, --events --params, specification 0): every engine
stopped with an internal error ("Attempting to encode a not well typed
expression"): the k-zeno bound was the largest of the numbers and the
parameters, a Boolean parameter among them. With it mended, --events
--params: 0 disagreements in 460 specifications (hybrid, seeds 346500 to
346539 and, --wide --size 1, 347200 to 347219; continuous --wide, 346700
to 346714; hybrid-integer --wide, 346800 to 346814; timed, 346200 to
346207 and, --wide, 346950 to 346964).

Seed 349192 (hybrid-integer, --events --params, specification 5): the BDD
engine found "F (na[1] = 0) & na[1] = 1" inconsistent where the default
engine has a witness: the Boolean abstraction of a predicate over an
element of an integer array port was a frozen variable, the element's
leaf being only the array's name; array elements are now variables
there, and the seed agrees. The other 3,411 specifications of that
campaign (seeds 349100 to 349399: hybrid, also --events --params,
--size 1 and 2; hybrid-integer, also --size 1 and --events --params;
continuous, also --size 1; domains, also --size 1; integer-domains):
0 disagreements.

The engines run one after the other in one session, with reset between
them: reset clears what a check records. Without it a declared validation
property is reported from its record (the first engine's verdict, now with
a warning when -a asks for another), which is how the BDD engine seemed
to answer seed 349192 right after the default engine. Each engine alone
against the others in both orders (with reset, and without reset on -T
questions): 0 differences in 280 specifications (hybrid-integer and
hybrid, --events --params, seeds 351900 to 352080; timed, 352100 to
352180). Seeds 351900 to 352199 (hybrid-integer and hybrid, --events
--params, also --size 1; timed --events --params; domains; word-domains):
0 disagreements in 850 specifications.

With --counts (modes whose range ports are not words) an atom may compare
with a constant an integer term made only of Booleans: a count of state
formulas, toint of a Boolean port (or, where formulas take single steps,
of its next value), ?: between integer constants under a state formula, a
sum of two of these, sometimes plus a range port; with --wide such terms
are also leaves of the arithmetic over range ports. The connections of y1
and b.i may give such a term over one state, within the port's range,
and about a third of the specifications declare x1 (so a.j), a.o and b.p
Boolean, y1 and b.i then their only integers. With --params too, the
system has an integer parameter array pv of the range ports' type (of
integers with continuous ports), read only by its formulas. Without
--counts every seed draws what it drew before. IC3 once took a model
whose integers were all such terms for a Boolean one and failed on it;
built with its model classification as it was then, seed 1 (finite
--counts, 3 specifications; the ctest tesk/engine_diff_counts) fails at
its first specification, and finite and integer --counts seeds 1 to 6,
3 each, fail 9 of the 12 runs, which all pass now.

With --next-connections too (modes whose formulas take single steps), the
terms of y1 and b.i may read the next value of a Boolean port under toint,
as the first draft of --counts drew them, and half the specifications
connect b.i to toint(next(x0)); the language warns of such a connection
and accepts it. The subcomponents' formulas then read it under next (next,
rise, fall, change), a next within a next that looks two steps ahead.
Every engine of discrete time once read it a step early: IC3 and k-zeno
showed lassos that do not satisfy the obligation (first draft seed 778,
finite --wide, specification 0; now seed 13, finite --wide --counts
--next-connections, one specification, the ctest
tesk/engine_diff_next_connections), and the BDD engine, BMC and IC3
answered for the formula one step early (tests/regress/tesk/
next_connection). Seeds 1 to 40 of that mode, 2 each, failed 4 runs
built as it was then, none now.

With --wide the formulas also use xor, <->, never, next, rise, fall,
change, terms with -, *, min, max, abs and ?:, and (in discrete and timed
time) bounded temporal operators; timed implies it.

Every mode: z3 decides each refinement obligation and each conjunction of
the consistency check on lassos of a few states; an obligation a lasso
satisfies must be NOT OK, a conjunction one satisfies must not be reported
inconsistent, and the consistency check must answer alike in every time
domain the mode runs.

Every refinement counterexample and validation witness of every engine and
time domain is replayed through z3 on what it must satisfy (the obligation;
the conjunction of a consistency or possibility; the premises and the
negated claim of an entailment): the printed lasso (its last state
repeating a marked loop start; a path without loop extended by its last
state) must satisfy it, and in hybrid and timed time the loop must let time
pass where the trace shows time. With integer and real ports, auto and
k-zeno (on a copy with a real time port no formula reads) join IC3 and
bounded model checking.

Discrete time also runs k-zeno (on a copy with a real time port no formula
reads, "-t now"): bounded like BMC on a refinement, and its validation
runs without a time port. Every failed obligation must come with a
counterexample in each engine where one engine shows one.

Fault trees of the refinement of c, every engine the fault-tree command
offers in discrete time (and in hybrid time where the mode runs it): each event (the failure of c, and the failure of the
environment of a.k and of b.k) must hold exactly under the failures whose
injection (the failed guarantee or assumption replaced by TRUE) makes the
reference engine's refinement check fail that obligation; bounded model
checking may miss a failure, never invent one.

With --async the refinements are asynchronous and only the engines are
compared (and the fault trees checked). With a corebatch driver, every refinement counterexample of discrete time
on finite ports is replayed on its obligation (refine-replay.py).

Seeds 85351 to 85450 (release build, 600 s limit each), twice: 3
specifications each, the mode by seed modulo 11 (finite, domains,
integer, integer-domains, real, word, word-domains, timed, hybrid,
hybrid-integer, continuous) and by seed modulo 5 plain, --wide, --async
(--params in the continuous modes), --events (--signed --wide in the
discrete ones) and --size 1; then (85351 to 85447 before it was stopped
for time) 5 each with the mode shifted by three: 0 disagreements in 785
specifications, no time-out.

Seeds 85451 to 85550 (release build, 600 s limit each), twice: 3
specifications each, the mode by seed modulo 11 (finite, domains, integer,
integer-domains, real, word, word-domains, timed, hybrid, hybrid-integer,
continuous) and by seed modulo 5 plain, --wide, --async (--params in the
continuous modes), --events in the continuous modes (--signed --wide in
the word ones, --wide --async in the others) and --size 1; then 8 each
with the mode shifted by three and the options by two: 0 disagreements in
1,100 specifications, no time-out. From seed 85502 of the second pass on
the runs had the revision that switches BDD reordering on in hybrid time.

Seeds 85551 to 85650 (release build, 600 s limit each), twice: 3
specifications each, the mode by seed modulo 11 and the options by seed
modulo 5 (the turns of 85451 to 85550); then 6 each with the mode shifted
by seven and the options by four: 0 disagreements in 900 specifications,
no time-out (the slowest seed 21 s).

Seeds 85651 to 85700 (release build, 600 s limit each), twice: 3
specifications each, the mode by seed modulo 11 and the options by seed
modulo 5 (the turns of 85451 to 85550), then 6 each with the mode shifted
by seven and the options by four; then every odd seed, 2 each at --size 2
by half the seed modulo 10 (the rotation of 85251 to 85350): 0
disagreements in 500 specifications, no time-out (the slowest seed 36 s).

Seeds 85701 to 85800 (release build, 600 s limit each), twice: 3
specifications each, the mode by seed modulo 11 and the options by seed
modulo 5 (the turns of 85451 to 85550), then 6 each with the mode shifted
by seven and the options by four: 0 disagreements in 900 specifications,
no time-out (the slowest seed 22 s).

Seeds 85801 to 85850 (release build, 300 s limit each), after the
abstraction refiner of the SMT IC3 began to check the whole path in its
main solver, three times: 2 specifications each, the mode by seed modulo 4
(timed, hybrid, hybrid-integer, continuous) and by seed modulo 5 plain,
--wide, --events, --params and --size 1; then 5 each with the mode
shifted by one and the options by two; then 4 each with the mode shifted
by two and by seed modulo 4 --wide, --events, --params and --size 1: 0
disagreements in 550 specifications, no time-out (the slowest seed 21 s).

Seeds 85851 to 85950 (release build, 300 s limit each), twice: 2
specifications each, the mode by seed modulo 11 and the options by seed
modulo 5 (the turns of 85451 to 85550); then 6 each with the mode shifted
by seven and the options by four: 0 disagreements in 800 specifications,
no time-out (the slowest seed 24 s). The runs from seed 85924 of the
second pass on had the revision that mends the tightening's walks (fuzzcmd
session 334827).
Seeds 85951 to 86000 (release build, 600 s limit each), after the SMT
solver's simplifier and if-then-else caches, the bit-vector clause
conversion's gate encodings, IC3's cubes of distinct literals and the
refiner's fallback to interpolation were merged, three times: one mode
each by seed modulo 20 (word --signed --wide, integer, real,
word-domains, integer-domains, hybrid, hybrid-integer, continuous, timed,
word --size 1, hybrid --events --params, timed --events --params, integer
--wide, hybrid-integer --events --params --wide, continuous --wide,
word-domains --signed, real --wide, word --async, hybrid --wide --size 1,
word --wide --size 2), 4 specifications each; then 8 each with the
rotation shifted by ten; then 4 each with it shifted by five: 0
disagreements in 800 specifications, no time-out. The slowest, 85969
(word --wide --size 2, second pass), took 314 s, most of it in the
fault-tree step, the kind of 84946. On the sanitizer build 16 of these
seeds, 2 each (timed --events --params, real, real --wide, hybrid --wide
--size 1, integer, hybrid-integer, continuous, word --signed --wide,
word-domains): 0 disagreements in 32 specifications, no sanitizer report.

Not part of the test suite (a few seeds run as a ctest):

    bench/tesk/engine-diff.py TESK [--mode finite|domains|integer|integer-domains|real|word|
                                           word-domains|hybrid|hybrid-integer|continuous|timed]
                              [--count N]
                              [--seed S] [--async] [--wide] [--signed] [--corebatch COREBATCH]
                              [--size Z] [--events] [--params] [--counts] [--keep DIR]

--size Z nests every formula Z levels deeper, allows Z more validation
properties, widens the range ports to 0..3+2Z and the words to 3+min(Z,3)
bits, and (Z >= 1) gives a and b a further unconnected output each, a's
read by a new system output y2. Size 0 generates what earlier runs did.
At size 2 the BDD engine can take minutes on a specification IC3 decides in
under a second (its tableau over the deeper formulas). Dynamic reordering
is what keeps such a tableau small: with the tableau's reordering block
freed once the product is built, the word refinement of seed 70026 (size
1, specification 16) took 11 s instead of 546 s. Reorderings made while
the block holds move little, and each that gains under a twentieth makes
the wait for the next longer; freeing the block drops that wait, without
which the consistency check of seed 77330 (size 3, specification 2) ran
its reachable states in the built order for 646 CPU s instead of 2 s.
Hybrid time leaves the reordering option as it is: off until a command turns it on (a validation
check does, and it stays on), so the first hybrid refinement check of a
run keeps the built order: seed 70027 (size 1, specification 2) did not
finish its first obligation in 26 CPU minutes, and takes 35 s with
"set dynamic_reorder 1" first (IC3: 1 s).
In mode timed from size 2 on, IC3's and auto's validation can take over
ten minutes on an entailment that bounded model checking refutes in
seconds (seed 60200 size 3 --async, specification 2: 735 s against 5 s),
so such a specification runs out of the 600 s limit.
Already at size 1 a timed refinement can hold IC3 for a minute or more per
run: seed 81121 --wide, specification 0, spends 60 to 90 s (one run, on a
quiet machine) proving its first obligation over the untimed model (136
state variables, 119 of them the tableau's), 16 frames, k-zeno bound 3, 3
refinements, 730,000 solver calls, 42,000 blocked cubes; the same search
in every run, auto included, and each run of the script checks it twice.
Its discrete-time check takes 0.06 s and bounded model checking to 10
steps 2 s.

Seeds 78000 to 78043, 1,080 specifications over every mode, sizes 0 to 3,
with and without --async and --wide; word-domains, 78201 to 78205 (190);
signed words, word 78101 to 78104 and word-domains 78301 to 78304 (350): 0
disagreements. Only the BDD engine ran out of time, on specifications IC3
decides in under 2 s: the fair states of an asynchronous refinement (seed
78104 --signed, --async --wide --size 1, specification 0: its refinement
check takes 364 s, 4 s with the refinement synchronous; seed 78017 --async
--wide --size 2, specification 39), and a validation check (seed 78013 word
--wide --size 2, specification 24).

A reduction of seed 83210 word --signed --wide --size 3 (three signed words
of 6 bits, 35 tableau variables) shows where such time goes: the BDD
refinement check takes 19 s (IC3 0.1 s, bounded model checking 0.02 s, the
same verdicts), two more conjuncts in the subcomponents' guarantees over
400 s. All of it is the first obligation's backward Emerson-Lei fixpoint
over the tableau product: about 55% relational products on diagrams of
0.1 to 3 million nodes, about 40% dynamic reordering (group sifting of the
current/next pairs). The word atoms are small (under 100 nodes each). Most
tableau variables start below the interleaved word bits they read; without
dynamic reordering the 19 s become 80 s. With the forward algorithm
("set oreg_justice_emptiness_bdd_algorithm EL_fwd", which builds no
counterexample) the two take 3 s and 20 s; "set partition_method Iwls95CP"
halves the first; a data-size limit of 4 GiB instead of the default 64 MiB
(a larger computed cache) changes little.

Two more of the kind, both refinements whose first obligation fails (the
BDD verdicts are IC3's): seed 84013 --wide --size 2, specification 23 (70 s
with the BDD engine on a quiet machine, IC3 0.14 s), and seed 84017 word
--wide --size 2, specification 16 (390 s, IC3 0.15 s). In both the time
is the backward Emerson-Lei fixpoint of the first obligation over the
tableau product (117 and 129 BDD variables) itself: 84013 spends 65
of its 70 s there, in 5 passes over 10 justice sets with 168 backward
steps, each image a chain of relational products over the 4 threshold
clusters whose intermediate products (about 100,000 nodes) take seconds
to build; 15 automatic group siftings of the current/next pairs are about
40% of it. In 84017 one step of the outer fixpoint takes 165 s: its first
product grows to 1.4 million nodes for a result of 85,000. The order is
the encoder's (bits of equal weight side by side, each next-state bit
beside its current one, the tableau variables in the gaps the model's
reorderings left), the reachable states restrict every step, and no set
is rebuilt per iteration. Nothing tried gained: a 4 GiB data-size limit
(a computed cache of up to 44 million entries instead of 512K) gives
84013's output unchanged in 66 CPU s against 62; "set partition_method
Iwls95CP" ran past 84 CPU s (stopped); conjoining the reachable states
into the first product of each backward image (the same sets) ran past
220 CPU s (stopped). In 84017 the siftings stop after the tenth, as
those that gain under a twentieth lengthen the wait for the next;
triggered at twice the live nodes instead, the check ran past 700 CPU s
(against 366) and was stopped. Seeds 84100
to 84130 (finite and word, sizes 0 to 2, --wide, --signed), 248
specifications: 0 disagreements.

Seed 84391 word --signed --wide --size 2, specification 7, runs out of the
600 s limit in the fault-tree step, but not in tesk_compute_fault_tree:
the three trees (bdd, bmc, ic3) take a few seconds. The time goes to the
step's reference, the BDD refinement checks of the 16 specifications with
failures injected, run in one session: f0 (a's assumption TRUE) takes 26
CPU s, as does the specification itself, f1 49 s and f4 57 s, four others
about 4 s and the rest under half a second: 150 CPU s in all, which on a
machine loaded 55 on 15 cores is more than 600 s. IC3 decides f0 in 0.18
CPU s with the same verdicts. It is the kind above: the first obligation's backward
Emerson-Lei fixpoint over the tableau product (157 BDD variables, about
250,000 live nodes, a 62% cache hit rate), 40% of it group sifting and the
rest relational products; with "set oreg_justice_emptiness_bdd_algorithm
EL_fwd" f0 takes 8.3 CPU s. Seeds 84701 to 84760 (word --signed --wide
--size 2, one specification each): 0 disagreements, 4,320 fault-tree
events checked; 84740's reference checks come close to the limit the same
way.
Seeds 84761 to 84778 (8 specifications each, one mode each: finite, word,
word-domains, word --signed, word --wide, finite --wide, domains, finite
--async, word-domains --signed --wide, integer, word --size 1, finite --size
1, timed, hybrid, real, integer-domains, hybrid-integer, continuous) and
84790 to 84798, 84800, 84802 and 84803 (12 each: word and finite at sizes
1 to 3 with --wide and --signed, --async, word-domains --size 1, domains
--wide --size 1, integer --wide), 84810 (word --wide --signed --size 1) and
84811 (word-domains --wide), 10 each: 0 disagreements in 308
specifications.
Seeds 84901 to 85000, twice: 10 specifications each, one mode each in
turn (finite, word --signed --wide, domains, integer, real, word-domains,
integer-domains, hybrid, hybrid-integer, continuous, timed, finite --wide
--size 1, word --size 1, finite --async, hybrid and timed --events
--params, integer --wide, hybrid-integer --events --params --wide,
continuous --wide, word-domains --signed), then 5 each under other modes
(word --wide --size 2, finite --wide --signed --size 1, domains and
integer --wide --size 1, real --wide, word-domains --wide --signed,
integer-domains --wide, hybrid --wide --size 1, hybrid-integer --wide,
continuous --events --params, timed --wide --size 1, word --async, hybrid
--events --params --wide --size 1, real --size 1, finite --size 2): 0
disagreements in 1,500 specifications. 84946 (word --wide --size 2) took
421 s, over 200 s of it in the fault-tree step's session, the kind of
84391.
Seeds 85001 to 85150 (release build, 420 s limit each), twice: 5
specifications each, one mode each by seed modulo 24 (the 19 of the
first rotation above, then real --wide, domains --wide --size 1, word
--async, hybrid --wide --size 1), then 6 each with the rotation shifted by
12: 0 disagreements in 1,650 specifications, no time-out (the longest seed
22 s). A third pass after the fuzzcmd findings of 330601 to 331200 were
mended (4 each, the rotation shifted by 6): 0 disagreements in 600.
Seeds 85251 to 85350 (release build, 420 s limit each), twice: 3
specifications each, one mode each by seed modulo 24 (the rotation of
85001 to 85150), then 6 each with the rotation shifted by 12; then every
other seed, 2 each at --size 2 by seed modulo 10 (finite --wide, word
--signed, integer --wide, hybrid, real --wide, domains, timed,
word-domains --wide, hybrid-integer, finite --async): 0 disagreements in
1,000 specifications, no time-out (the longest seed 179 s, 85307 at size 2).

Seeds 88041 to 88060 (release build), mode timed, twice: 10
specifications each, --events --params on odd seeds, then --events
--params on even seeds and --events alone on odd ones; then 3 each of
88041 and 88042 on the sanitizer build: 0 disagreements in 406
specifications, no time-out (the longest seed 15 s).

Seeds 86001 to 86100 (release build, 600 s limit each), three times: one
mode each by seed modulo 20 (the rotation of 85951 to 86000), 3
specifications each; then 6 each with the rotation shifted by ten; then 4
each with it shifted by five; and every sixth seed on the sanitizer build
(2 each, the first rotation): 1 disagreement in 1,334 specifications, no
time-out (the slowest seed 195 s, 86009 in the second pass, word --wide
--size 2). Seed 86073 (third pass, hybrid --wide --size 1, specification
2): the BDD engine refuted the implementation of c, which the default
engine, IC3 and auto prove and bmc cannot refute at bound 20; reduced, the
BDD engine refuted in the future (previously TRUE <-> then TRUE) over a
Boolean system. Its hybrid runs let a discrete step follow a single
elapse, where the discretized runs of the other engines pass from a time
point into an open interval that only more time passing leaves (there
neither previously nor then holds). Mended
(tests/regress/tesk/hybrid/bdd_interval); every fourth seed again in the
hybrid modes (hybrid, --wide, --events --params, --wide --size 1), 3
each with the mend: 0 disagreements in 75 specifications.

Seeds 385441 to 385500 (release build), after the BDD engine's hybrid runs
began to pass through open intervals and the SMT IC3's preimage to
project only the step literals its transition needs, five times: 3
specifications each, by seed modulo 10 hybrid, hybrid --wide, hybrid
--events --params, hybrid-integer, hybrid-integer --events --params,
continuous, domains, integer-domains, hybrid --wide --size 1 and
word-domains; then 8 each by seed modulo 13, the ten and integer, real
and timed --events --params, shifted by five; then 6 each with it shifted
by three; then 4 each in the hybrid modes alone (hybrid, --wide, --events
--params, hybrid-integer --events --params, continuous --events, hybrid
--wide --size 1); then 3 each by seed modulo 6 hybrid --size 2,
hybrid-integer --wide, integer --wide, real --wide, hybrid --async and
integer-domains --size 1; and every tenth seed on the sanitizer build, 2
each: 0 disagreements in 1,452 specifications, no time-out (the slowest
seed 52 s), no sanitizer report.

Seeds 86101 to 86250 (release build, 600 s limit each), after the BDD
engine began to refuse in hybrid time a predicate reading an integer
parameter beside a changing value (counted as declining, see --params):
one mode each by seed modulo 20 (finite --wide, integer, real,
word-domains, integer-domains, hybrid, hybrid-integer, continuous, timed,
word --size 1, hybrid --events --params, timed --events --params,
hybrid-integer --params, hybrid-integer --events --params --wide,
continuous --wide, domains, real --wide, word --signed --wide, hybrid
--wide --size 1, hybrid-integer --params --size 1), 3 specifications
each; then 4 each with the rotation shifted by ten; then, with the
revision that also refuses an element of an integer parameter array
there, 3 each in hybrid-integer --params by seed modulo 4 (plain,
--events, --wide, --size 1) and 3 each by seed modulo 10 (finite, word,
hybrid, integer and domains --async, hybrid-integer --async --params,
hybrid --events --params --wide, hybrid-integer --params --events --wide
--size 1, continuous --events --params, timed --wide --size 1); and
every tenth seed on the sanitizer build, 2 each by the first rotation
(integer, timed --events --params): 0 disagreements in 1,980
specifications, no time-out (the slowest seed 51 s), no sanitizer report.
The BDD engine declined 136 refinement checks and 353 validation checks,
all in hybrid-integer --params; before the harness counted the refusal
apart, each such specification failed with the refusal as its error.

Seeds 86251 to 86450 (release build, 1200 s limit each): one mode each by
seed modulo 20 (the rotation of 86101 to 86250 with continuous --params,
timed --params, hybrid --wide --size 1 --params and finite --async in
place of continuous --wide, real --wide, hybrid --wide --size 1 and
hybrid-integer --params --size 1), 3 specifications each; then 8 each
with the rotation shifted by ten, 6 each shifted by five and 6 each
shifted by fifteen; then 4 each with the corebatch replay by seed modulo
8 (finite, word, domains, finite --wide, word --signed --wide, finite
--size 1, word-domains, finite --async); then 2 each at --size 2 by seed
modulo 10 (finite, word, integer, hybrid, hybrid-integer, domains, timed,
continuous, real, word-domains); on the sanitizer build, 2 each, every
tenth seed by the first rotation, every fifth shifted by three, every
twentieth from 86267 shifted by fifteen and every tenth from 86253
shifted by ten: 0 disagreements in 5,860 specifications, 4,575 traces
replayed by corebatch, no time-out (the slowest, 86349 at --size 2 in
word-domains, 163 s; the others under 50 s), no sanitizer report. The
BDD engine declined 119 refinement checks and 258 validation checks, all
in hybrid-integer --params.

Seeds 86451 to 86550 (release build), three times: 2 specifications each,
one mode by seed modulo 8 (integer, real, hybrid, hybrid --params, timed,
timed --params, integer-domains, hybrid-integer --params, in that order
from seed modulo 0); then 6 each, seed plus 4 modulo 16 over those eight
followed by integer --wide, real --wide, hybrid --events --params --wide,
timed --events --params, hybrid-integer --events --params, continuous
--params, integer --size 1 and real --size 1; then 3 each by seed modulo 8
(integer --size 2, real --size 2, hybrid --params --size 1, timed --params
--size 1, integer-domains --size 1, hybrid-integer --params --size 1, real
--wide --size 1, timed --size 1): 0 disagreements in 1,100
specifications, no time-out (the slowest seed 18 s). The BDD engine
declined 37 refinement checks and 80 validation checks, all in
hybrid-integer --params.

Seeds 86551 to 86750 (release build, 1200 s limit each): one mode each by
seed modulo 20 (hybrid --params, hybrid --events --params, hybrid-integer
--params, hybrid-integer --events --params, continuous --params,
continuous --events --params, timed --params, timed --events --params,
hybrid --wide --params, hybrid-integer --events --params --wide, integer,
real, finite --wide, word --signed --wide, word-domains, integer-domains,
domains, hybrid --wide --size 1 --params, timed --wide --params,
continuous --wide --events --params), 4 specifications each; then 6 each
with the rotation shifted by ten and 4 each shifted by five; then 3 each
by seed modulo 8 (hybrid --params --size 1, timed --params --size 1,
hybrid-integer --params --size 1, continuous --params --size 1, hybrid
--events --params --size 2, timed --events --params --wide,
hybrid-integer --events --params --wide --size 1, continuous --events
--params --wide); and the seeds ending in 5 on the sanitizer build, 4
each by the first rotation: 3 disagreements in 3,400 specifications and
none in 80 on the sanitizer build, no time-out (the slowest seed 25 s),
no sanitizer report. Seeds 86609 (continuous --wide --events --params,
second pass, specification 0: v2, a possibility, and v3, an entailment,
over "min((pn), (((na[1]) - (pn)))) >= 3") and 86703 (continuous --events
--params --wide, fourth pass, specification 1): the default engine, IC3
and auto answered UNKNOWN where bounded model checking finds a run. The
SMT IC3's abstraction refiner had confirmed the path, and reading its
model failed on a type error: the integer input at one step held the
value 13/4 of the real parameter. IC3's solvers split no rational
equality by default, and one told before the solver's first integer atom
(here the one naming the if-then-else of min) kept its disequality in the
simplex, whose model moved off the disequal value after the integer check
had accepted the model, taking an integer variable of a shared row with
it. Mended: such equalities are split once integer atoms come
(tests/regress/tesk/hybrid/min_param_integer); both seeds agree, and the
second pass again on that revision: 0 disagreements in 1,200
specifications. Seed 86724 (hybrid --events --params --size 2, fourth
pass, specification 2): the default engine UNKNOWN to the consistency v3
that the BDD engine finds inconsistent, at the engine's bound: with "set
bmc_length 30" it answers NOT OK in half a second. The BDD engine
declined 139 refinement checks and 310 validation checks, all in
hybrid-integer --params.

That UNKNOWN of 86724 is no disagreement: the BDD engine's NOT OK is a
proof, shown by no run, which no search to the bound gives. The comparison
had taken the reference's open answer for a verdict. Now an open answer
(UNKNOWN, BOUND_OK), the reference's or a bounded engine's on a validation
property, disagrees with a decided one only where the decided one is shown
by a run of at most BOUND states in the same time domain (bounded model
checking's validation UNKNOWN against IC3 in the integer modes too); the
engines that decide what the reference leaves open must agree with each
other; refinement obligations, which the reference must decide, are
judged as before (tesk/engine_diff_hybrid_open runs 86724). Seeds 86751
to 86850 (release build, 1200 s limit each): one mode each by seed modulo
20 (the rotation of 86551 to 86750), 3 specifications each; then 4 each with the rotation
shifted by ten and 4 each shifted by five; then 3 each in hybrid --events
--params --size 2, the first 2 of every odd seed run twice; and every
tenth seed from 86751 on the sanitizer build, 2 each by the first
rotation: 0 disagreements in 1,520 specifications, no time-out (the
slowest, 86841 at --size 2, 104 s), no sanitizer report. No reference left
a validation property open. The BDD engine declined 32 refinement checks
and 77 validation checks, all in hybrid-integer --params.
Seeds 86851 to 87050 (release build; 3 specifications each, one mode by
seed plus ten modulo 20 in the rotation of 86551 to 86750; every tenth
seed on the sanitizer build too): 0 disagreements in 600 specifications,
no time-out (the slowest seed 11 s), no sanitizer report.

Seeds 87051 to 87350 (release build): 3 specifications each, one mode by
seed modulo 20 (the rotation of 86551 to 86750); then 2 each by seed modulo
8 (hybrid --params --size 1, timed --params --size 1, hybrid-integer
--params --size 1, continuous --params --size 1, hybrid --events --params
--size 2, timed --events --params --wide, hybrid-integer --events --params
--wide --size 1, continuous --events --params --wide); then 3 each by seed
plus three modulo 8 (hybrid --params, hybrid --events --params,
hybrid-integer --params --wide, continuous --events --params, hybrid
--params --size 1, hybrid-integer --events --params, continuous --params
--wide, hybrid --wide --events --params); and 87101 to 87104, 87201 to 87204
and 87301 to 87304 on the sanitizer build, 3 each by the first rotation: 0
disagreements in 2,400 specifications and 36 on the sanitizer build, no
time-out (the slowest block of ten seeds 210 s, in the second pass, at load
average 40 to 60), no sanitizer report.

Seeds 87351 to 87650 (release build): 2 specifications each, one mode by
seed modulo 20 (the rotation of 86551 to 86750); then 3 each by seed plus
three modulo 8 (hybrid --params --size 1, timed --params --size 1,
hybrid-integer --params --size 1, continuous --params --size 1, hybrid
--events --params --size 2, timed --events --params --wide, hybrid-integer
--events --params --wide --size 1, continuous --events --params --wide);
and every tenth seed from 87355 to 87645 on the sanitizer build, 2 each by
the first rotation: 0 disagreements in 1,500 specifications and 60 on the
sanitizer build (3,087 counterexamples and 3,841 witnesses replayed on the
release build), no time-out (the slowest block of ten seeds 153 s), no
sanitizer report. The second pass had the revision that leaves a temporal
define without a value in a trace step.

Seeds 87651 to 87950 (release build): 2 specifications each, one mode by
seed modulo 20 (the rotation of 86551 to 86750); then 2 each by seed plus
five modulo 8 (hybrid --params --size 1, timed --params --size 1,
hybrid-integer --params --size 1, continuous --params --size 1, hybrid
--events --params --size 2, timed --events --params --wide, hybrid-integer
--events --params --wide --size 1, continuous --events --params --wide);
then 3 each of 87651 to 87800 by seed plus three modulo 8 (hybrid --params,
hybrid --events --params, hybrid-integer --params --wide, continuous
--events --params, hybrid --params --size 1, hybrid-integer --events
--params, continuous --params --wide, hybrid --wide --events --params); and
every tenth seed from 87655 to 87945 on the sanitizer build, 2 each by the
first two turns: 0 disagreements in 1,650 specifications and 120 on the
sanitizer build, no time-out (the slowest seed 20 s), no sanitizer report.

Seeds 87951 to 88030 (release build), 3 specifications each, by seed modulo
8 hybrid --events --params, hybrid-integer --params, continuous --events
--params, hybrid --params --wide, hybrid-integer --events --params --wide,
continuous --params --size 1, timed --events --params and hybrid --params
--size 1; then 88031 to 88130, 5 each with the turn shifted by three, and
88131 to 88190, 5 each shifted by five; and 87955, 87965, ..., 88025 by the
first turn on the sanitizer build: 0 disagreements in 1,040 specifications
on the release build and 24 on the sanitizer build, no sanitizer report.
The BDD engine wrote its refusal of the parameter pn beside a changing port
(hybrid-integer only) for 139 validation and 58 refinement checks, counted
apart.

Seeds 88191 to 88450 (release build), 2 specifications each, by seed
modulo 8 timed --events --params, word-domains --wide, integer-domains
--async, continuous --events --params --wide, hybrid-integer --events
--params --size 1, real --async --wide, word --signed --async and finite
--wide --size 2, all but the first six with the corebatch replay; and the
seeds ending in 5 from 88195 to 88445 on the sanitizer build by the same
turn: 0 disagreements in 520 specifications on the release build (1,119
traces replayed by corebatch) and 52 on the sanitizer build, no time-out
(the slowest seed 140 s at load average about 40), no sanitizer report.
The BDD engine wrote its refusal of the parameter pn beside a changing
port (hybrid-integer only) for 37 validation and 17 refinement checks,
counted apart.

Seeds 88451 to 88550 (release build), 2 specifications each, by seed plus
three modulo 8 timed --events --params, word-domains --wide,
integer-domains --async, continuous --events --params --wide,
hybrid-integer --events --params --size 1, real --async --wide, word
--signed --async and finite --wide --size 2, with the corebatch replay;
then 3 each by seed modulo 8 hybrid --events --params, hybrid-integer
--params, continuous --events --params, hybrid --params --wide,
hybrid-integer --events --params --wide, continuous --params --size 1,
timed --events --params and hybrid --params --size 1; then 2 each by seed
plus five modulo 8 of the first rotation, with the corebatch replay; and
the seeds ending in 5 on the sanitizer build, 2 each by the first turn: 0
disagreements in 700 specifications on the release build (867 traces
replayed by corebatch) and 20 on the sanitizer build, no time-out (the
slowest, 88490 of finite --wide --size 2, 277 s in the third pass), no
sanitizer report. The BDD engine wrote its refusal of the parameter pn
beside a changing port (hybrid-integer only) for 66 validation and 37
refinement checks, counted apart.

Seeds 88651 to 88750 (release build), 2 specifications each, by seed plus
three modulo 8 of the first rotation of 88451 to 88550, with the corebatch
replay; then 3 each by seed modulo 8 of its second rotation; then (88651 to
88713 before it was stopped for time) 2 each by seed plus five modulo 8 of
the first rotation, with the corebatch replay: 0 disagreements in 626
specifications (702 traces replayed by corebatch), no time-out (the
slowest, 88666 of finite --wide --size 2 in the third pass, 646 s at load
average 40 to 55). The BDD engine wrote its refusal of the parameter pn
beside a changing port (hybrid-integer only) for 60 validation and 28
refinement checks, counted apart.

Seeds 88801 to 89100 (release build), all with --counts, six times: 2
specifications each, one mode by seed modulo 14 (finite, integer, hybrid,
hybrid-integer, timed, finite --wide, integer --wide, hybrid --params
--wide, hybrid-integer --params --events, timed --params --events, finite
--async, integer --async, hybrid --async --params, integer --size 1
--wide); then 4 each with the rotation shifted by seven; 3 each shifted by
three; 3 each shifted by ten; 2 each by seed modulo 14 over domains,
integer-domains, real --wide, continuous --params --events, finite --size
1, hybrid --size 1 --params, timed --wide --size 1, hybrid-integer --async
--params, domains --wide --size 1, real --async, hybrid --events --params
--wide, hybrid-integer --size 1 --params, finite --size 2 and timed
--async --params; and 3 each with the first rotation shifted by five; and
every tenth seed from 88805 on the sanitizer build, 2 each by the first
rotation, with the corebatch replay. The first two passes drew --counts
as first written (no --wide leaves, no toint of a next value), the third
with the --wide leaves. 0 disagreements in 5,100 specifications and 60 on
the sanitizer build (14,188 counterexamples and 18,002 witnesses replayed
on the release build, 45 traces by corebatch), no time-out (the slowest
seed 43 s), no sanitizer report. The BDD engine wrote its refusal of an
integer parameter beside a changing port (hybrid-integer --params only)
for 288 validation and 155 refinement checks, counted apart. A connection
to toint(next(x0)), which the first draft of --counts drew and the
language warns of ("CONNECTION between a non event and a next/event
expression"), gave IC3 and k-zeno counterexamples that the lassos do not
replay (seed 778, finite --wide, specification 0); connections now read
one state.

Seeds 89101 to 89300 (release build), 2 specifications each: one mode by
seed modulo 11 over the modes above, with --counts but in word and
word-domains and with --wide for every other eleven seeds; then finite,
integer, real and hybrid by seed modulo 4, all with --counts
--next-connections, --wide for every other four seeds (227 of those 400
specifications connect to a next value, about 56 read it under a step).
0 disagreements in 400 and 398 specifications (5,162 counterexamples and
6,458 witnesses replayed), no time-out (the slowest seed 87 s). The other
two (hybrid --wide, seeds 89111 and 89255, specification 1) every hybrid
engine refuses as a nested next, as it did before the atoms read a next
within a next: there a term reads the connected port under next, and the
hybrid check meets toint(next(x0)) before it is a choice.

Seeds 89301 to 89600 (release build): 2 specifications each, one mode by
seed modulo 20 (the rotation of 85951 to 86000, finite --wide in place of
word --wide --size 2); then 4 each with the rotation shifted by three;
then 2 each by seed plus one modulo 20 over hybrid --params --size 1,
timed --params --size 1, hybrid-integer --params --size 1, continuous
--params --size 1, hybrid --events --params --size 2, timed --events
--params --wide, hybrid-integer --events --params --wide --size 1,
continuous --events --params --wide, integer --wide --size 1, real --wide
--size 1, word --signed --wide --size 1, integer-domains --wide,
word-domains --wide --size 1, finite --wide --size 1, domains --wide
--size 1, real --async --wide, integer --async --wide, hybrid --wide
--events, timed --wide --size 1 and hybrid-integer --wide --size 1; then
2 each of that rotation by seed plus ten; then (142 seeds from 89301 on,
before it was stopped for time) 2 each, word --wide --size 2 on odd seeds
and hybrid --events --params --wide --size 2 on even ones; and 89305,
89315, ..., 89395 on the sanitizer build by the first rotation: 0
disagreements in 3,284 specifications on the release build (19,253
counterexamples and 25,131 witnesses replayed) and 20 on the sanitizer
build, no time-out, no sanitizer report. The BDD engine wrote its refusal
of an integer parameter beside a changing port (hybrid-integer --params
only) for 115 validation and 51 refinement checks, counted apart. The
slowest, 89311 (word --wide --size 2), took 531 s: the BDD engine's
refinement check of one specification takes 95 s and its fault tree 198 s
(360 MB), where IC3 takes 0.3 s and 0.45 s and bounded model checking
0.05 s for the tree: the BDD engine at size 2 as noted above.
"""
import argparse
import collections
import fractions
import importlib.util
import itertools
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

BOUND = 12
# The width of the word ports of the word modes, and the largest value of a
# range port (both grow with --size).
WIDTH = 3
TOP = 3
# Whether the words are signed (--signed).
SIGNED = False
# The port kinds that --events and --params add: an event input, a
# parameter read as a Boolean or as a range port. Each is declared apart
# (DECLARED), and arrays of them are read element by element.
EVENT, PARAM_BOOL, PARAM_RANGE = "event", "pbool", "prange"
# Per component: the declarations of those ports as written, with the
# kind of what they declare ("event", "bool", "range" or a parameter kind).
DECLARED = {"system": [], "TA": [], "TB": []}
# Per subcomponent: its further inputs, and the system signal each reads.
EXTRA_INPUTS = {"a": {}, "b": {}}
# The event and parameter signals of the system (for the readings of a
# trace).
EVENT_SIGNALS = set()
PARAMETER_SIGNALS = set()
# The longest lasso the z3 oracle tries.
LONGEST = 4


def load(name):
    here = os.path.dirname(os.path.abspath(__file__))
    loader = importlib.util.spec_from_file_location(name.replace("-", "_"),
                                                    os.path.join(here, name + ".py"))
    module = importlib.util.module_from_spec(loader)
    loader.loader.exec_module(module)
    return module


# Ports per component: name -> kind ("bool", "enum", "range").
SYSTEM = {"x0": "bool", "x1": "enum", "y0": "bool", "y1": "range"}
TA = {"i": "bool", "j": "enum", "o": "range"}
TB = {"i": "range", "o": "bool", "p": "range"}
ENUM = ["r", "s", "t"]

# Formulas: ("var", name), ("enum", value), ("num", n), ("add", e, e),
# ("cmp", op, e, e), ("not", f), (op, f, g) for the Boolean connectives and
# the binary temporal operators, (op, f) for the unary ones.
KEYWORD = {"G": "always", "F": "in the future", "X": "then", "O": "in the past",
           "H": "historically", "Y": "previously", "U": "until", "V": "releases",
           "S": "since", "T": "triggered", "and": "&", "or": "|", "imp": "->",
           "xor": "xor", "iff": "<->", "never": "never"}
UNARY = ["G", "F", "X", "O", "H", "Y"]
BINARY = ["and", "or", "imp", "U", "V", "S", "T"]
PAST = {"O", "H", "Y", "S", "T"}
# With --wide: more connectives, and terms and atoms of these kinds.
WIDE_UNARY = ["never"]
WIDE_BINARY = ["xor", "iff"]
# Kinds over state formulas or terms that read the next state.
STEP_KINDS = {"next", "rise", "fall", "change"}
TERMS = {"var", "enum", "num", "word", "add", "sub", "mul", "min", "max", "abs", "ite", "next", "der",
         "count", "toint"}
# Bounded operators, (kind, ("num", a), ("num", b), operands...): over the
# steps a to b from now (into the past for O, H, S and T).
BOUNDED_UNARY = {"BG": "G", "BF": "F", "Bnever": "never", "BO": "O", "BH": "H"}
BOUNDED_BINARY = {"BU": "U", "BV": "V", "BS": "S", "BT": "T"}


def text(f):
    kind = f[0]
    if kind in ("var", "enum"):
        return f[1]
    if kind == "num":
        return str(f[1])
    if kind == "word":
        if not SIGNED:
            return f"0ud{WIDTH}_{f[1]}"
        if f[1] >= 1 << (WIDTH - 1):
            return f"(-0sd{WIDTH}_{(1 << WIDTH) - f[1]})"
        return f"0sd{WIDTH}_{f[1]}"
    if kind == "add":
        return f"{text(f[1])} + {text(f[2])}"
    if kind in ("sub", "mul"):
        return f"(({text(f[1])}) {'-' if kind == 'sub' else '*'} ({text(f[2])}))"
    # The operands of min, max and abs are primaries.
    if kind in ("min", "max"):
        return f"{kind}(({text(f[1])}), ({text(f[2])}))"
    if kind == "abs":
        return f"abs(({text(f[1])}))"
    if kind in ("next", "rise", "fall", "change", "der"):
        return f"{kind}({text(f[1])})"
    if kind in ("count", "toint"):
        return f"{kind}({', '.join(f'({text(g)})' for g in f[1:])})"
    if kind == "ite":
        return f"({text(f[1])} ? {text(f[2])} : {text(f[3])})"
    if kind == "cmp":
        return f"{text(f[2])} {f[1]} {text(f[3])}"
    if kind == "true":
        return "TRUE"
    if kind == "not":
        return f"!({text(f[1])})"
    if kind in BOUNDED_UNARY or kind in BOUNDED_BINARY:
        bound = f"[{f[1][1]}, {f[2][1]}]"
        if kind in BOUNDED_UNARY:
            return f"{BOUNDED_UNARY[kind]} {bound} ({text(f[3])})"
        return f"(({text(f[3])}) {BOUNDED_BINARY[kind]} {bound} ({text(f[4])}))"
    if kind in UNARY or kind in WIDE_UNARY:
        return f"{KEYWORD[kind]} ({text(f[1])})"
    return f"({text(f[1])} {KEYWORD[kind]} {text(f[2])})"


def subst(f, names):
    """F with the signals NAMES maps renamed, or replaced by the term a
    connection gives them."""
    if f[0] == "var":
        source = names.get(f[1], f[1])
        return source if isinstance(source, tuple) else ("var", source)
    if f[0] in ("enum", "num", "word", "true"):
        return f
    if f[0] == "cmp":
        return ("cmp", f[1], subst(f[2], names), subst(f[3], names))
    return (f[0],) + tuple(subst(g, names) for g in f[1:])


def past_depth(f):
    if f[0] in ("var", "enum", "num", "true", "cmp", "add") or f[0] in TERMS:
        return 0
    inner = max(past_depth(g) for g in f[1:])
    if f[0] in ("BO", "BH", "BS", "BT"):
        # The window reaches back b steps, at most b copies of the loop.
        return inner + f[2][1] + 1
    return inner + (f[0] in PAST)


class Generator:
    def __init__(self, rng, mode, wide=False, size=0, counts=False):
        self.rng = rng
        self.mode = mode
        self.wide = wide
        # Integer terms made only of Booleans (--counts).
        self.counts = counts
        # How much deeper the formulas nest than at size 0.
        self.size = size
        # Whether formulas may look at single steps (then, previously, next).
        # (the BDD engine refuses integer predicates over two steps).
        self.steps = not mode.endswith("domains") and mode not in ("timed", "hybrid-integer")
        # Bounded operators: over steps in discrete time, over time from now
        # in the timed domain; hybrid time refuses them.
        self.bounded = wide and not mode.endswith("domains") and mode not in (
            "hybrid", "hybrid-integer", "continuous")

    def num(self, n):
        """The number N where range ports are compared or computed with."""
        return ("word", n % (1 << WIDTH)) if is_word(self.mode) else ("num", n)

    def term(self, name, others, depth, around=None):
        """A numeric term over the range port NAME (and OTHERS), with
        AROUND (--counts) its leaves also terms made of its Booleans."""
        rng = self.rng
        if depth == 0 or rng.random() < 0.4:
            if around is not None and rng.random() < 0.25:
                return self.counted(around, depth=0)
            pick = rng.random()
            if pick < 0.25:
                return self.num(rng.randint(0, TOP))
            var = ("var", name if pick < 0.65 or not others else rng.choice(others))
            # The hybrid translation turns the conditions of min, max and ?:
            # into state predicates: over continuous ports they must not
            # read the next state.
            steps = self.steps and self.mode != "continuous"
            return ("next", var) if steps and rng.random() < 0.25 else var
        kind = rng.choice(["add", "sub", "mul", "min", "max", "ite"] +
                          ([] if is_word(self.mode) else ["abs"]))
        if kind == "mul":
            return ("mul", self.num(rng.randint(-2, 3)),
                    self.term(name, others, depth - 1, around))
        if kind == "abs":
            return ("abs", self.term(name, others, depth - 1, around))
        if kind == "ite":
            ports = {p: "range" for p in [name] + others}
            return ("ite", self.atom(ports, plain=True),
                    self.term(name, others, depth - 1, around),
                    self.term(name, others, depth - 1, around))
        return (kind, self.term(name, others, depth - 1, around),
                self.term(name, others, depth - 1, around))

    def boolean(self, ports):
        """A state formula over PORTS for count, toint and ?: to read: an
        atom without steps, sometimes two of them joined."""
        stateful = {p: k for p, k in ports.items() if k != EVENT}
        f = self.atom(stateful, plain=True)
        if self.rng.random() < 0.2:
            f = (self.rng.choice(["and", "or"]), f, self.atom(stateful, plain=True))
        return f

    def counted(self, ports, low=-1, high=3, depth=1, steps=True):
        """An integer term over Booleans only: a count, a toint, a ?:
        between constants from LOW to HIGH, or (DEPTH above 0) a sum of
        two; STEPS lets toint read a next value."""
        rng = self.rng
        pick = rng.random()
        if depth > 0 and pick < 0.2:
            return ("add", self.counted(ports, low, high, depth - 1, steps),
                    self.counted(ports, low, high, depth - 1, steps))
        # The language takes a Boolean port alone under toint, any state
        # formula under count.
        bools = [p for p in sorted(ports) if ports[p] in ("bool", PARAM_BOOL)]
        if pick < 0.55 or (pick < 0.75 and not bools):
            return ("count",) + tuple(self.boolean(ports) for _ in range(rng.randint(1, 3)))
        if pick < 0.75:
            var = ("var", rng.choice(bools))
            # next reads a Boolean port's next value (not under continuous
            # ports, whose conditions the hybrid translation keeps to a state).
            steps = steps and self.steps and self.mode != "continuous"
            return ("toint", ("next", var) if steps and rng.random() < 0.3 else var)
        return ("ite", self.boolean(ports), ("num", rng.randint(low, high)),
                ("num", rng.randint(low, high)))

    def counted_atom(self, ports):
        """A comparison of a term made of Booleans, sometimes plus a range
        port, with a constant."""
        rng = self.rng
        term = self.counted(ports)
        ranges = [p for p in sorted(ports) if ports[p] in ("range", PARAM_RANGE)]
        if ranges and rng.random() < 0.3:
            term = ("add", ("var", rng.choice(ranges)), term)
        return ("cmp", rng.choice(["<", "<=", "=", ">", ">=", "!="]), term,
                ("num", rng.randint(-1, 4)))

    def atom(self, ports, plain=False):
        rng = self.rng
        if self.counts and not plain and rng.random() < 0.2:
            return self.counted_atom(ports)
        name = rng.choice(sorted(ports))
        kind = ports[name]
        if kind == EVENT:
            # An event is read as it is: the language refuses it under next
            # and the step predicates.
            return ("var", name) if rng.random() < 0.7 else ("not", ("var", name))
        # A parameter reads as a port of its kind that never changes.
        kind = {PARAM_BOOL: "bool", PARAM_RANGE: "range"}.get(kind, kind)
        if self.wide and not plain and rng.random() < 0.25:
            if self.steps and rng.random() < 0.6:
                # A step predicate over a state formula; change compares
                # values, so it reads a port.
                stepped = {p: k for p, k in ports.items() if k != EVENT}
                if rng.random() < 0.3:
                    return ("change", ("var", name))
                return (rng.choice(["rise", "fall"]), self.atom(stepped, plain=True))
            if kind == "range":
                others = [p for p in sorted(ports) if ports[p] in ("range", PARAM_RANGE)
                          and p != name]
                return ("cmp", rng.choice(["<", "<=", "=", ">", ">=", "!="]),
                        self.term(name, others, 2 + self.size, ports if self.counts else None),
                        self.num(rng.randint(-1, TOP + 1)))
            if kind == "bool" and self.steps:
                return ("next", ("var", name))
        if kind == "bool":
            return ("var", name) if rng.random() < 0.7 else ("not", ("var", name))
        if kind == "enum":
            return ("cmp", rng.choice(["=", "!="]), ("var", name), ("enum", rng.choice(ENUM)))
        others = [p for p in sorted(ports) if ports[p] in ("range", PARAM_RANGE) and p != name]
        op = rng.choice(["<", "<=", "=", ">", ">=", "!="])
        if others and rng.random() < 0.5:
            other = ("var", rng.choice(others))
            if rng.random() < 0.5:
                return ("cmp", op, ("var", name), other)
            return ("cmp", op, ("add", ("var", name), other), self.num(rng.randint(1, TOP + 2)))
        if self.mode == "continuous" and not plain and ports[name] == "range" and \
                rng.random() < 0.3:
            # How fast the port changes while time passes.
            return ("cmp", op, ("der", ("var", name)), ("num", rng.randint(-1, 2)))
        if unbounded(self.mode) and rng.random() < 0.3:
            return ("cmp", op, ("var", name), ("num", rng.randint(-2, TOP + 3)))
        return ("cmp", op, ("var", name), self.num(rng.randint(0, TOP)))

    def formula(self, ports, depth):
        rng = self.rng
        if depth == 0 or rng.random() < 0.25:
            return self.atom(ports)
        unary = UNARY + ["not"] + (WIDE_UNARY if self.wide else [])
        binary = BINARY + (WIDE_BINARY if self.wide else [])
        if not self.steps:
            unary = [u for u in unary if u not in ("X", "Y")]
        if self.bounded and rng.random() < 0.25:
            # The timed domain bounds time from now: the lower bound is 0.
            a = 0 if self.mode == "timed" else rng.randint(0, 2)
            bound = (("num", a), ("num", a + rng.randint(0, 2)))
            if rng.random() < 0.5:
                return (rng.choice(sorted(BOUNDED_UNARY)),) + bound + (
                    self.formula(ports, depth - 1),)
            return (rng.choice(sorted(BOUNDED_BINARY)),) + bound + (
                self.formula(ports, depth - 1), self.formula(ports, depth - 1))
        if rng.random() < 0.5:
            return (rng.choice(unary), self.formula(ports, depth - 1))
        return (rng.choice(binary), self.formula(ports, depth - 1),
                self.formula(ports, depth - 1))

    def contract(self, ports, inputs):
        assume = ("true",) if self.rng.random() < 0.3 else self.formula(inputs, 2 + self.size)
        return assume, self.formula(ports, 3 + self.size)


def unbounded(mode):
    """Whether the range ports are integers or reals (no BDD engine)."""
    return mode.startswith(("integer", "real")) or mode in ("continuous", "hybrid-integer")


def is_word(mode):
    """Whether the range ports of MODE are words."""
    return mode.startswith("word")


def port_type(kind, mode):
    if kind in (EVENT, PARAM_BOOL, PARAM_RANGE):
        # Declared apart (DECLARED).
        return None
    if kind == "bool":
        return "boolean"
    if kind == "enum":
        return "{" + ", ".join(ENUM) + "}"
    if mode == "real":
        return "real"
    if mode == "continuous":
        return "continuous"
    if is_word(mode):
        return f"{'signed' if SIGNED else 'unsigned'} word[{WIDTH}]"
    return "integer" if unbounded(mode) else f"0..{TOP}"


def interface(ports, inputs, component=None):
    """The port declarations; COMPONENT's ports of DECLARED after them."""
    plain = "".join(f"    {'INPUT' if p in inputs else 'OUTPUT'} PORT {p}: {t};\n"
                    for p, t in ports if t is not None)
    return plain + "".join(line for line, _ in DECLARED.get(component, ()))


def random_spec(rng, mode, asynchronous=False, wide=False, size=0, counts=False,
                next_connections=False):
    """The kyv text, what each validation property's witness satisfies, by
    its name and verdict, for each refinement obligation its formula over
    the system's signals, and the questions of the consistency check."""
    gen = Generator(rng, mode, wide, size, counts)
    # With --counts some specifications declare only Booleans but for y1 and
    # b.i, which the connections then compute from them.
    booleans = counts and rng.random() < 0.3
    set_layout(booleans)
    sys_in = {"x0": "bool", "x1": SYSTEM["x1"]}
    sys_in.update({p: k for p, k in SYSTEM.items() if p in SYSTEM_INPUTS})
    c = gen.contract(SYSTEM, sys_in)
    c2 = gen.contract(SYSTEM, sys_in)
    subs = {"a": gen.contract(TA, {"i": "bool", "j": TA["j"],
                                   **{p: TA[p] for p in EXTRA_INPUTS["a"]}}),
            "b": gen.contract(TB, {"i": "range", **{p: TB[p] for p in EXTRA_INPUTS["b"]}})}
    y1 = rng.choice(["b.p", "a.o"])
    # With --counts the range ports y1 and b.i may be computed from the
    # Booleans around them, within the ports' range, in the same state (the
    # language warns of a connection to a next value).
    b_i = "a.o"
    if counts:
        around = {"x0": "bool", "b.o": "bool", "a.o": TA["o"], "x1": SYSTEM["x1"]}
        if booleans or rng.random() < 0.5:
            y1 = gen.counted(around, 0, TOP, 0, steps=next_connections)
        if next_connections and rng.random() < 0.5:
            # The connection of the first draft, which b's formulas read
            # under next, rise, fall and change.
            b_i = ("toint", ("next", ("var", "x0")))
        elif booleans or rng.random() < 0.3:
            b_i = gen.counted({"x0": "bool", "x1": SYSTEM["x1"], "a.o": TA["o"]}, 0, TOP, 0,
                              steps=next_connections)
    premises = ["c.ASSUMPTION", "c.GUARANTEE", "c2.ASSUMPTION", "c2.GUARANTEE"]
    declared = ""
    props = {}
    for n in range(rng.randint(2, 4 + size)):
        kind = rng.choice(["CONSISTENCY", "POSSIBILITY", "ENTAILMENT"])
        chosen = rng.sample(premises, rng.randint(1, 3))
        names = ", ".join(chosen)
        formula = None
        if kind == "CONSISTENCY":
            declared += f"    CONSISTENCY NAME v{n} := {names};\n"
        else:
            word = "GIVEN" if kind == "POSSIBILITY" else "BY"
            formula = gen.formula(SYSTEM, 2 + size)
            declared += f"    {kind} NAME v{n} := {text(formula)} {word} {names};\n"
        props[f"v{n}"] = (kind, formula, chosen)
    def compose(weakened=frozenset()):
        """The kyv text with the formulas WEAKENED names ("c.A", "a.G",
        "b.A", ...) replaced by TRUE: failures injected."""
        def shown(owner, assume, guarantee):
            return tuple("TRUE" if f"{owner}.{part}" in weakened else text(f)
                         for part, f in (("A", assume), ("G", guarantee)))
        kyv = "COMPONENT system\n  INTERFACE\n" + \
            interface([(p, port_type(k, mode)) for p, k in SYSTEM.items() if "[" not in p],
                      sys_in, "system")
        for name, contract in (("c", c), ("c2", c2)):
            kyv += "    CONTRACT %s\n      assume: %s;\n      guarantee: %s;\n" % (
                (name,) + shown(name, *contract))
        kyv += ("  ASYNC REFINEMENT\n" if asynchronous else "  REFINEMENT\n")
        kyv += ("    SUB a : TA;\n    SUB b : TB;\n"
                "    CONNECTION a.i := x0;\n    CONNECTION a.j := x1;\n"
                f"    CONNECTION b.i := {text(b_i) if isinstance(b_i, tuple) else b_i};\n"
                "    CONNECTION y0 := b.o;\n"
                f"    CONNECTION y1 := {text(y1) if isinstance(y1, tuple) else y1};\n" +
                ("    CONNECTION y2 := a.q;\n" if "y2" in SYSTEM else "") +
                "".join(f"    CONNECTION {sub}.{p} := {source};\n"
                        for sub, extra in EXTRA_INPUTS.items() for p, source in extra.items()) +
                "".join(f"    CONNECTION {p} := {source};\n"
                        for p, source in EXTRA_OUTPUTS.items()) +
                "    CONTRACT c REFINEDBY a.k, b.k;\n")
        kyv += declared
        for name, sub, ports, inputs in (("TA", "a", TA, ("i", "j")), ("TB", "b", TB, ("i",))):
            kyv += f"COMPONENT {name}\n  INTERFACE\n"
            kyv += interface([(p, port_type(k, mode)) for p, k in ports.items()],
                             inputs + tuple(EXTRA_INPUTS[sub]), name)
            kyv += "    CONTRACT k\n      assume: %s;\n      guarantee: %s;\n" % shown(
                sub, *subs[sub])
        return kyv

    kyv = compose()
    # In system signals: a.i := x0, a.j := x1, b.i := a.o, y0 := b.o.
    names = {"system": {"y0": "b.o", "y1": y1, "y2": "a.q", **EXTRA_OUTPUTS},
             "a": {"i": "x0", "j": "x1", "o": "a.o", "q": "a.q", **EXTRA_INPUTS["a"]},
             "b": {"i": b_i, "o": "b.o", "p": "b.p", "w": "b.w", **EXTRA_INPUTS["b"]}}
    A, G = (subst(f, names["system"]) for f in c)
    assumption = {i: subst(subs[i][0], names[i]) for i in subs}
    norm = {i: ("imp", assumption[i], subst(subs[i][1], names[i])) for i in subs}
    obligations = {("implementation", "c"): ("and", ("and", norm["a"], norm["b"]),
                                             ("not", ("imp", A, G)))}
    for i, other in (("a", "b"), ("b", "a")):
        obligations[("environment", i + ".k")] = ("and", ("and", norm[other], A),
                                                   ("not", assumption[i]))
    # What the consistency check asks, by the component it names.
    conjunctions = {"system": [("and", A, G), ("and",) + tuple(subst(f, names["system"])
                                                              for f in c2)],
                    "TA": [("and", assumption["a"], subst(subs["a"][1], names["a"]))],
                    "TB": [("and", assumption["b"], subst(subs["b"][1], names["b"]))]}
    composite = ("and", ("and", A, subst(c2[0], names["system"])),
                 ("and", ("and", norm["a"][1], norm["a"][2]), ("and", norm["b"][1], norm["b"][2])))
    # A consistency or possibility holds with a run of its conjunction, an
    # entailment fails with one that breaks it.
    premise = dict(zip(premises, (subst(f, names["system"]) for f in c + c2)))
    witnesses = {}
    for name, (kind, formula, chosen) in props.items():
        both = ("true",)
        for p in chosen:
            both = ("and", both, premise[p])
        if kind != "CONSISTENCY":
            claim = subst(formula, names["system"])
            both = ("and", both, claim if kind == "POSSIBILITY" else ("not", claim))
        witnesses[(name, "NOT_OK" if kind == "ENTAILMENT" else "OK")] = both
    return kyv, witnesses, obligations, (conjunctions, composite), compose


# The system's signals and their kinds in the obligations.
SIGNALS = {"x0": "bool", "x1": "enum", "a.o": "range", "b.o": "bool", "b.p": "range"}


def set_layout(booleans):
    """Declare x1 (and a.j), a.o and b.p as Booleans, or as they were."""
    enum, ranged = ("bool", "bool") if booleans else ("enum", "range")
    SYSTEM["x1"] = TA["j"] = SIGNALS["x1"] = enum
    TA["o"] = SIGNALS["a.o"] = ranged
    TB["p"] = SIGNALS["b.p"] = ranged


class Lasso:
    """SMT-LIB definitions of formulas on a lasso: k states, the last
    followed by state l. Past operators read the states unrolled: the loop
    is copied as often as the formula nests them, after which every past
    value repeats, and the future operators loop in the last copy."""

    def __init__(self, k, l, depth, mode):
        self.lines = []
        for i in range(k):
            for name, kind in SIGNALS.items():
                var = self.var(name, i)
                sort = {"bool": "Bool", "range": "Real" if mode == "real" else
                        f"(_ BitVec {WIDTH})" if is_word(mode) else "Int"}.get(kind, "Int")
                self.lines.append(f"(declare-const {var} {sort})")
                if kind == "enum":
                    self.lines.append(f"(assert (and (>= {var} 0) (< {var} {len(ENUM)})))")
                elif kind == "range" and not unbounded(mode) and not is_word(mode):
                    self.lines.append(f"(assert (and (>= {var} 0) (<= {var} {TOP})))")
        self.word = is_word(mode)
        copies = depth + 1
        self.order = list(range(k)) + list(range(l, k)) * copies
        self.loop = k + (copies - 1) * (k - l)
        self.memo = {}

    @staticmethod
    def var(name, i):
        return f"|{name}@{i}|"

    def successor(self, i):
        return i + 1 if i + 1 < len(self.order) else self.loop

    def path(self, i):
        """The positions from i on, each once."""
        seen = []
        while i not in seen:
            seen.append(i)
            i = self.successor(i)
        return seen

    def term(self, e, i):
        if e[0] == "var":
            return self.var(e[1], self.order[i])
        if e[0] == "enum":
            return str(ENUM.index(e[1]))
        if e[0] == "num":
            return str(e[1]) if e[1] >= 0 else f"(- {-e[1]})"
        if e[0] == "word":
            return f"(_ bv{e[1]} {WIDTH})"
        if e[0] == "next":
            return self.term(e[1], self.successor(i))
        if e[0] in ("count", "toint"):
            ones = [f"(ite {self.at(g, i)} 1 0)" for g in e[1:]]
            return ones[0] if len(ones) == 1 else f"(+ {' '.join(ones)})"
        if e[0] == "abs":
            t = self.term(e[1], i)
            return f"(ite (>= {t} 0) {t} (- {t}))"
        if e[0] == "ite":
            return (f"(ite {self.at(e[1], i)} {self.term(e[2], i)} "
                    f"{self.term(e[3], i)})")
        a, b = self.term(e[1], i), self.term(e[2], i)
        if e[0] in ("min", "max"):
            return f"(ite ({self.relation('<=' if e[0] == 'min' else '>=')} {a} {b}) {a} {b})"
        if self.word:
            return f"({ {'add': 'bvadd', 'sub': 'bvsub', 'mul': 'bvmul'}[e[0]]} {a} {b})"
        return f"({ {'add': '+', 'sub': '-', 'mul': '*'}[e[0]]} {a} {b})"

    def relation(self, op, enum=False):
        """The SMT-LIB relation of OP, unsigned or signed on words."""
        if op == "!=":
            return "distinct"
        if self.word and not enum:
            sign = "s" if SIGNED else "u"
            return {"<": f"bv{sign}lt", "<=": f"bv{sign}le", ">": f"bv{sign}gt",
                    ">=": f"bv{sign}ge"}.get(op, op)
        return op

    def at(self, f, i):
        """The name of a Boolean constant defined as F at position I."""
        key = (f, i)
        if key not in self.memo:
            body = self.build(f, i)
            name = f"f{len(self.memo)}"
            self.lines.append(f"(define-fun {name} () Bool {body})")
            self.memo[key] = name
        return self.memo[key]

    @staticmethod
    def apply(op, args):
        if not args:
            return "true" if op == "and" else "false"
        return args[0] if len(args) == 1 else f"({op} {' '.join(args)})"

    def forward(self, i, n):
        """The position N steps after I."""
        for _ in range(n):
            i = self.successor(i)
        return i

    def bounded(self, kind, a, b, operands, i):
        past = kind in ("BO", "BH", "BS", "BT")
        # The position j steps away, None before the first state.
        def away(j):
            return (i - j if i - j >= 0 else None) if past else self.forward(i, j)
        if kind in BOUNDED_UNARY:
            f = operands[0]
            if kind == "Bnever":
                kind, f = "BG", ("not", f)
            hits = [self.at(f, away(j)) for j in range(a, b + 1) if away(j) is not None]
            # Historically reads a missing past as TRUE, once as FALSE.
            return self.apply("and" if kind in ("BG", "BH") else "or", hits)
        p, q = operands
        dual = kind in ("BV", "BT")
        if dual:
            p, q = ("not", p), ("not", q)
        # p until q: q j steps away for some j in [a, b], p on the steps before.
        until = self.apply("or", [
            self.apply("and", [self.at(q, away(j))] + [self.at(p, away(m)) for m in range(j)])
            for j in range(a, b + 1) if away(j) is not None])
        return f"(not {until})" if dual else until

    def build(self, f, i):
        kind = f[0]
        if kind == "true":
            return "true"
        if kind == "var":
            return self.var(f[1], self.order[i])
        if kind == "cmp":
            op = self.relation(f[1], enum=f[3][0] == "enum")
            return f"({op} {self.term(f[2], i)} {self.term(f[3], i)})"
        if kind == "not":
            return f"(not {self.at(f[1], i)})"
        if kind in ("and", "or", "imp", "xor", "iff"):
            op = {"imp": "=>", "iff": "="}.get(kind, kind)
            return f"({op} {self.at(f[1], i)} {self.at(f[2], i)})"
        if kind == "never":
            return self.build(("G", ("not", f[1])), i)
        if kind == "next":
            return self.at(f[1], self.successor(i))
        if kind in BOUNDED_UNARY or kind in BOUNDED_BINARY:
            return self.bounded(kind, f[1][1], f[2][1], f[3:], i)
        if kind == "change":
            return f"(distinct {self.term(f[1], i)} {self.term(f[1], self.successor(i))})"
        if kind in ("rise", "fall"):
            now, then = self.at(f[1], i), self.at(f[1], self.successor(i))
            return f"(and (not {now}) {then})" if kind == "rise" else f"(and {now} (not {then}))"
        if kind == "X":
            return self.at(f[1], self.successor(i))
        if kind in ("G", "F"):
            return self.apply("and" if kind == "G" else "or",
                              [self.at(f[1], j) for j in self.path(i)])
        if kind in ("U", "V"):
            # a U b: b somewhere on the path, a before; a V b is its dual.
            a, b = (f[1], f[2]) if kind == "U" else (("not", f[1]), ("not", f[2]))
            path = self.path(i)
            until = self.apply("or", [
                self.apply("and", [self.at(b, path[j])] + [self.at(a, p) for p in path[:j]])
                for j in range(len(path))])
            return until if kind == "U" else f"(not {until})"
        if kind == "Y":
            return self.at(f[1], i - 1) if i > 0 else "false"
        if kind in ("O", "H"):
            return self.apply("or" if kind == "O" else "and",
                              [self.at(f[1], j) for j in range(i + 1)])
        # a S b: b at some j <= i, a after it up to i; a T b is its dual.
        a, b = (f[1], f[2]) if kind == "S" else (("not", f[1]), ("not", f[2]))
        since = self.apply("or", [
            self.apply("and", [self.at(b, j)] + [self.at(a, m) for m in range(j + 1, i + 1)])
            for j in range(i + 1)])
        return since if kind == "S" else f"(not {since})"


def lasso_satisfiable(z3, formulas, longest, mode):
    """For each of FORMULAS, whether some lasso of at most LONGEST states
    satisfies it (z3 is the solver's program). One run of z3 asks about
    them all, each lasso between its own push and pop."""
    script = ["(set-logic ALL)"]
    asked = []
    for formula in formulas:
        depth = past_depth(formula)
        asked.append(0)
        for k in range(1, longest + 1):
            for l in range(k):
                lasso = Lasso(k, l, depth, mode)
                top = lasso.at(formula, 0)
                script += ["(push 1)", *lasso.lines, f"(assert {top})", "(check-sat)",
                           "(pop 1)"]
                asked[-1] += 1
    if not asked:
        return []
    answers = z3_answers(z3, script, sum(asked))
    found = []
    for n in asked:
        found.append("sat" in answers[:n])
        answers = answers[n:]
    return found


def value_of(text):
    """A printed value: Boolean, enumeration index, integer or rational."""
    if text in ("TRUE", "FALSE"):
        return text == "TRUE"
    if text in ENUM:
        return ENUM.index(text)
    if text.startswith("0ud"):
        return int(text.split("_")[1])
    # A signed word as its bit pattern, as z3 reads it.
    if text.lstrip("-").startswith("0sd"):
        magnitude = int(text.split("_")[1])
        return -magnitude % (1 << WIDTH) if text.startswith("-") else magnitude
    sign = -1 if text.startswith("-") else 1
    text = text.lstrip("-")
    text = text[2:] if text.startswith("f'") else text
    return sign * fractions.Fraction(text)


def read_trace(trace):
    """The states of a printed trace, {signal: value} each (the system's
    signals only), the steps the loop may start at, and per step the time
    that elapses on the transition into it (None where the trace does not
    tell)."""
    states, loops, elapsed, times = [], [], [], []
    for i, state in enumerate(trace.findall("State")):
        values, delta, time = {}, None, None
        for assignment in state.iter("Assignment"):
            name = assignment.get("variable").removeprefix("system_inst.")
            if name in SIGNALS:
                values[name] = value_of(assignment.get("value"))
            elif name == "delta":
                delta = value_of(assignment.get("value"))
            elif name in ("time", TIME_PORT):
                time = value_of(assignment.get("value"))
        if delta is None and time is not None and times and times[-1] is not None:
            delta = time - times[-1]
        states.append(values)
        elapsed.append(delta)
        times.append(time)
        if state.get("startLoop") == "true":
            loops.append(i)
    return states, loops, elapsed


def text_elapses(output):
    """Per trace number of a timed check's text output, the time that
    elapses on the transition into each step (zero on a discrete one)."""
    found = collections.defaultdict(list)
    pending = None
    for line in output.splitlines():
        line = line.strip()
        if line.startswith("-- [ discrete transition ]"):
            pending = 0
        elif line.startswith("-- [ time elapse:"):
            pending = value_of(line.split("delta = ")[1].split(" ]")[0])
        else:
            step = re.match(r"-> State Ports: (\d+)\.(\d+) <-", line)
            if step:
                found[int(step.group(1))].append(pending)
                pending = None
    return found


def word(mode, name):
    """Whether the signal NAME is a word."""
    return is_word(mode) and SIGNALS[name] == "range"


def z3_answers(z3, script, expected):
    """z3's answers to the check-sat lines of SCRIPT; stops the run unless
    there are EXPECTED of them, each sat or unsat."""
    run = subprocess.run([z3, "-in"], input="\n".join(script) + "\n", capture_output=True,
                         text=True, timeout=600)
    answers = run.stdout.split()
    if run.returncode != 0 or len(answers) != expected or \
            any(a not in ("sat", "unsat") for a in answers):
        sys.exit(f"z3 failed: {run.stdout[-2000:]}{run.stderr[-2000:]}")
    return answers


def lasso_query(k, loop, formula, mode, states):
    """The z3 lines asking whether the lasso of the first K STATES, looping
    back to LOOP, satisfies FORMULA."""
    lasso = Lasso(k, loop, past_depth(formula), mode)
    pins = [f"(= {Lasso.var(name, i)} "
            f"{f'(_ bv{v} {WIDTH})' if word(mode, name) else smt_value(v)})"
            for i, values in enumerate(states[:k]) for name, v in values.items()]
    top = lasso.at(formula, 0)  # defines what it needs in lasso.lines
    return ["(push 1)", *lasso.lines, *(f"(assert {p})" for p in pins),
            f"(assert {top})", "(check-sat)", "(pop 1)"]


def smt_value(v):
    if isinstance(v, bool):
        return str(v).lower()
    v = fractions.Fraction(v)
    text = str(abs(v.numerator)) if v.denominator == 1 else \
        f"(/ {abs(v.numerator)} {v.denominator})"
    return f"(- {text})" if v < 0 else text


def lasso_violations(z3, cases, mode):
    """For each (formula, states, loops, elapsed, timed) of CASES: None when
    the printed lasso satisfies the formula (the last state repeats the
    state the loop starts at, and in a timed domain time passes on the
    loop), else why not. Signals a trace leaves out may take any value."""
    script = ["(set-logic ALL)"]
    answers = []
    for formula, states, loops, elapsed, timed in cases:
        last = len(states) - 1
        starts = [l for l in loops or range(last) if l < last and states[l] == states[last]]
        if timed and any(e is not None for e in elapsed):
            starts = [l for l in starts if any(elapsed[j] for j in range(l + 1, last + 1))]
        # A bounded engine's path without a loop stands for all its
        # extensions, the last state repeated forever among them.
        lassos = [(last, l) for l in starts] if loops else [(last + 1, last)]
        answers.append(len(lassos))
        for k, loop in lassos:
            script += lasso_query(k, loop, formula, mode, states)
    results = z3_answers(z3, script, sum(answers))
    verdicts = []
    for (_, states, loops, _, timed), n in zip(cases, answers):
        mine, results = results[:n], results[n:]
        if "sat" in mine:
            verdicts.append(None)
        elif n == 0:
            verdicts.append("no loop start repeats the last state" +
                            (" with time passing on the loop" if timed else ""))
        else:
            verdicts.append("the lasso does not satisfy the obligation")
    return verdicts


def verdicts(document):
    """{(proof type, contract): verdict} and {(proof type, contract): trace}."""
    root = ET.parse(document).getroot()
    found, traces = {}, {}
    for check in root.iter("CheckResult"):
        key = (check.get("proofType"), check.get("contractName"))
        found[key] = check.find("Value").get("value")
        if check.find("Trace") is not None:
            traces[key] = check.find("Trace")
    return found, traces


def validation_verdicts(document):
    """{name: verdict} and {("validation", name, verdict): trace}."""
    found, traces = {}, {}
    for prop in ET.parse(document).getroot().iter("ValidationProp"):
        check = prop.find("CheckResult")
        found[prop.get("name")] = value = check.find("Value").get("value")
        if check.find("Trace") is not None:
            traces[("validation", prop.get("name"), value)] = check.find("Trace")
    return found, traces


# Time domains: name -> (command-line flag, engines offered there).
DOMAINS = {"discrete": (["-tesk-discrete-time"], ["bdd", "ic3", "bmc", "auto"]),
           "hybrid": ([], ["bdd", "ic3", "bmc", "auto"]),
           "timed": (["-tesk-timed"], ["ic3", "bmc", "auto"])}


MARK = "==== engine "
# The real input port that k-zeno reads as time in discrete time.
TIME_PORT = "now"


def with_time_port(kyv):
    """KYV with the time port on every component, connected (the formulas
    do not read it)."""
    port = f"    INPUT PORT {TIME_PORT}: real;\n"
    for name in ("system", "TA", "TB"):
        head = f"COMPONENT {name}\n  INTERFACE\n"
        kyv = kyv.replace(head, head + port, 1)
    links = "".join(f"    CONNECTION {sub}.{TIME_PORT} := {TIME_PORT};\n" for sub in "ab")
    return kyv.replace("    CONNECTION a.i := x0;\n", "    CONNECTION a.i := x0;\n" + links, 1)


def run_script(tesk, work, domain, name, text):
    """tesk's run of the command script TEXT (saved as NAME in WORK) in the
    time DOMAIN. A failing command ends the run with a nonzero status: by
    default the shell would go on reading commands from the standard input
    and end with status 0."""
    with open(os.path.join(work, name), "w") as f:
        f.write("set on_failure_script_quits 1\n" + text + "quit\n")
    return subprocess.run([tesk, "-quiet", *DOMAINS[domain][0], "-source", name], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=600)


# The one written refusal a mode may meet, by the engine that writes it and
# the modes where it is expected: the BDD engine abstracts integer
# predicates step by step, so in hybrid time it refuses one that reads the
# integer parameter pn beside a port whose value changes (--params). The
# refused check then gives no verdicts; the engine's other check, and the
# other engines, still count. Without the parameter it is a fault.
DECLINES = {"bdd": ("Error: the BDD engine does not check HRELTL requirements relating "
                    "integer or real values of two steps", ("hybrid-integer",))}


def declined(engine, mode, stderr):
    """Whether STDERR is ENGINE's written refusal in MODE with --params and
    no other error."""
    refusal, modes = DECLINES.get(engine, (None, ()))
    errors = [line for line in stderr.splitlines() if "Error" in line]
    return (mode in modes and "pn" in PARAMETER_SIGNALS and bool(errors) and
            all(line == refusal for line in errors))


def engine_script(domain, engine, what):
    """ENGINE's refinement check (WHAT "r") or validation check ("v"), its
    results written to WHAT-ENGINE.xml, reset after it."""
    if what == "v":
        algorithm = "" if engine == "default" else f" -a {engine}"
        return (f"tesk_check_validation_prop -i s.kyv{algorithm} -f xml_no_text"
                f" -o v-{engine}.xml\nreset\n")
    bound = f" -k {BOUND}" if engine == "bmc" else ""
    # The time domain's default engine runs without -a.
    algorithm = "" if engine == "default" else f" -a {engine}"
    check = f"tesk_check_refinement -i s.kyv{algorithm}{bound}"
    if engine == "kzeno":
        # k-zeno counts the runs along which the real port "now" diverges;
        # the validation command takes no time port and counts every run.
        check = f"tesk_check_refinement -i s-t.kyv -a kzeno -t {TIME_PORT}"
    script = ""
    # Only the text tells the kind of each timed transition.
    if domain == "timed":
        script += f"echo {MARK}{engine}\n{check}\nreset\n"
    return script + f"{check} -f xml_no_text -o r-{engine}.xml\nreset\nset bmc_length {BOUND}\n"


def run_engines(tesk, work, domain, engines, mode=None, tally=None):
    """{engine: (refinement verdicts, validation verdicts, traces by check,
    the text's time elapses by trace number or None)}, or an error text.
    Where an engine writes its refusal of MODE (DECLINES), its refused
    check's verdicts are None, counted in TALLY."""
    # Every engine, the first one too, searches to the same bound: the
    # hybrid engines take theirs from "bmc_length", whose default (10) is
    # below BOUND, so a proof the first engine left at frame 10 read as a
    # weaker verdict than the same proof at frame 11 by the next engine.
    script = f"set bmc_length {BOUND}\n"
    for engine in engines:
        for what in ("r", "v"):
            out = os.path.join(work, f"{what}-{engine}.xml")
            if os.path.exists(out):
                os.remove(out)
            script += engine_script(domain, engine, what)
    try:
        run = run_script(tesk, work, domain, "s.cmd", script)
    except subprocess.TimeoutExpired:
        return f"tesk ran out of time ({domain}, 600 s, engines {', '.join(engines)})"
    refusing = [e for e in engines if declined(e, mode, run.stderr)]
    if run.returncode != 0 and refusing:
        # The session stopped at the refusal: the others run again without
        # the refusing engine, and its two checks each alone.
        results = run_engines(tesk, work, domain, [e for e in engines if e not in refusing],
                              mode, tally)
        if isinstance(results, str):
            return results
        for engine in refusing:
            parts = []
            for what in ("r", "v"):
                try:
                    alone = run_script(tesk, work, domain, f"{what}.cmd",
                                       f"set bmc_length {BOUND}\n" +
                                       engine_script(domain, engine, what))
                except subprocess.TimeoutExpired:
                    return f"tesk ran out of time ({domain}, 600 s, {engine} {what})"
                out = os.path.join(work, f"{what}-{engine}.xml")
                if alone.returncode != 0 and declined(engine, mode, alone.stderr):
                    tally[f"{engine} declines " +
                          ("refinement" if what == "r" else "validation")] += 1
                    parts.append(None)
                    continue
                if alone.returncode != 0 or not os.path.exists(out):
                    return (f"tesk failed ({domain} {engine}, status {alone.returncode}):\n"
                            f"{alone.stderr[-3000:]}")
                parts.append(out)
            results[engine] = read_results(domain, engine, *parts, None)
            if isinstance(results[engine], str):
                return results[engine]
        return {e: results[e] for e in engines}
    results = {}
    for engine in engines:
        r, v = (os.path.join(work, f"{w}-{engine}.xml") for w in ("r", "v"))
        if run.returncode != 0 or not (os.path.exists(r) and os.path.exists(v)):
            return f"tesk failed ({domain}, status {run.returncode}):\n{run.stderr[-3000:]}"
        results[engine] = read_results(domain, engine, r, v, run)
        if isinstance(results[engine], str):
            return results[engine]
    return results


def read_results(domain, engine, r, v, run):
    """ENGINE's verdicts from its refinement results R and validation
    results V (either None where the engine declined it), the timed text
    from the RUN's output, or an error text."""
    try:
        for document in (r, v):
            if document is not None:
                ET.parse(document)
    except ET.ParseError as error:
        return (f"{domain} {engine}: a result document does not parse ({error}):\n"
                f"{run.stderr[-3000:] if run is not None else ''}")
    found, traces = verdicts(r) if r is not None else (None, {})
    elapses = None
    if domain == "timed" and run is not None:
        text = run.stdout.split(MARK + engine + " \n", 1)[1].split(MARK, 1)[0]
        elapses = text_elapses(text)
    validation, witnesses = validation_verdicts(v) if v is not None else (None, {})
    traces.update(witnesses)
    return found, validation, traces, elapses


def replay_traces(z3, obligations, results, domain, mode, problems, tally):
    """Every refinement counterexample and validation witness of RESULTS
    satisfies its formula of OBLIGATIONS on the lasso it prints; in hybrid
    and timed time, time passes on the loop."""
    cases, labels = [], []
    for engine, (_, _, traces, elapses) in results.items():
        for key, trace in traces.items():
            if key not in obligations:
                continue
            states, loops, elapsed = read_trace(trace)
            # The text of the timed refinement check numbers its own traces.
            if elapses is not None and key[0] != "validation":
                elapsed = elapses.get(int(trace.get("id")), elapsed)
            timed = domain != "discrete" or engine == "kzeno"
            cases.append((obligations[key], states, loops, elapsed, timed))
            labels.append((f"{domain} {engine} {key}", key[0] == "validation"))
    for (label, validation), why in zip(labels, lasso_violations(z3, cases, mode)):
        tally["witnesses replayed" if validation else "counterexamples replayed"] += 1
        if why is not None:
            problems.append(f"{label}: {why}")


def run_consistency(tesk, work, domain):
    """How often the consistency check finds each kind of conjunction
    unsatisfiable, by kind and component, or an error text."""
    try:
        run = run_script(tesk, work, domain, "c.cmd", "tesk_check_consistency -i s.kyv -j\n")
    except subprocess.TimeoutExpired:
        return f"tesk_check_consistency ran out of time ({domain}, 600 s)"
    if run.returncode != 0:
        return f"tesk_check_consistency failed ({domain}, status {run.returncode}):\n" \
               f"{run.stderr[-3000:]}"
    found = collections.Counter(re.findall(
        r"belonging to the (conjunction of the assumption and guarantee of component|"
        r"assumptions of the composite component) (\S+)", run.stdout))
    return {("composite" if "composite" in kind else "contract", name): n
            for (kind, name), n in found.items()}


def check_consistency(z3, tesk, work, domains, questions, mode, problems, tally):
    """The consistency check reports no conjunction that a short lasso
    satisfies, and the same in every time domain."""
    conjunctions, composite = questions
    asked = [f for formulas in conjunctions.values() for f in formulas] + [composite]
    answers = iter(lasso_satisfiable(z3, asked, LONGEST, mode))
    satisfiable = {("contract", name): sum(next(answers) for _ in formulas)
                   for name, formulas in conjunctions.items()}
    satisfiable[("composite", "system")] = int(next(answers))
    sizes = {("contract", name): len(f) for name, f in conjunctions.items()}
    sizes[("composite", "system")] = 1
    first = None
    for domain in domains:
        found = run_consistency(tesk, work, domain)
        if isinstance(found, str):
            problems.append(found)
            continue
        for key, n in found.items():
            if n > sizes.get(key, 0) - satisfiable.get(key, 0):
                problems.append(f"consistency ({domain}): {n} of {key} unsatisfiable, but z3 "
                                f"satisfies {satisfiable.get(key, 0)} of {sizes.get(key, 0)}")
        if first is None:
            first = (domain, found)
            tally["inconsistent"] += sum(found.values())
        elif found != first[1]:
            problems.append(f"consistency: {domain} {found}, {first[0]} {first[1]}")


# For a bounded engine: the verdicts it may give when the reference says X.
BOUNDED = {"OK": {"OK", "BOUND_OK", "UNKNOWN"}, "NOT_OK": {"NOT_OK"}}
# The answers that decide a check, and those that leave it open (a search
# that ended at its bound, or gave up).
DECIDED = {"OK", "NOT_OK"}
UNDECIDED = {"BOUND_OK", "UNKNOWN"}


def allowed(engine, reference, validation):
    if engine not in ("bmc", "kzeno"):
        return {reference}
    if not validation:
        return BOUNDED.get(reference, {reference})
    # A validation answer is proved either by a trace (bounded engines find
    # it) or by a proof (they say UNKNOWN).
    return {reference, "UNKNOWN"}


def missed(validation, definite, trace, same_domain):
    """Whether an undecided answer against the answer DEFINITE, shown by
    TRACE (None without one), is a disagreement: where the bound of the
    undecided search covers the run that shows DEFINITE. Every engine
    searches to BOUND; a run of at most BOUND states is within it however
    an engine counts its bound. A validation answer without a run is a
    proof, which a bounded search does not give; a refinement NOT_OK
    without one fails before any step. Across time domains the length of a
    run says nothing of the steps the other domain takes: there a
    refinement NOT_OK must be found (bounded model checking finds the
    short counterexamples these specifications have), a validation answer
    need not."""
    if trace is None:
        return not validation and definite == "NOT_OK"
    if not same_domain:
        return not validation
    return len(trace.findall("State")) <= BOUND


def verdict_problem(validation, engine, got, got_trace, want, want_trace, same_domain):
    """Whether ENGINE's answer GOT disagrees with the reference's WANT (each
    with the run that shows it, or None)."""
    if got == want:
        return False
    if got not in DECIDED | UNDECIDED:
        return True
    if want in UNDECIDED:
        # The reference left it open: a decided answer disagrees only where
        # the reference's search covers its run.
        return got in DECIDED and missed(validation, got, got_trace, same_domain)
    if not validation:
        return got not in allowed(engine, want, False)
    if got in UNDECIDED and engine in ("bmc", "kzeno"):
        return missed(True, want, want_trace, same_domain)
    return True


def compare(label, reference, results, problems, same_domain=True, tally=None):
    """Each engine of RESULTS against the REFERENCE's verdicts (SAME_DOMAIN:
    whether they ran in the reference's time domain). Where the reference
    leaves a validation property open (counted in TALLY), the engines that
    decide it must agree with each other."""
    ref_traces = reference[2]
    for engine, (refinement, validation, traces, _) in results.items():
        for key, want in reference[0].items() if refinement is not None else ():
            got = refinement.get(key)
            if verdict_problem(False, engine, got, traces.get(key), want, ref_traces.get(key),
                               same_domain):
                problems.append(f"{label} {engine} {key}: {got}, reference {want}")
        for name, want in reference[1].items() if validation is not None else ():
            got = validation.get(name)
            if verdict_problem(True, engine, got, traces.get(("validation", name, got)), want,
                               ref_traces.get(("validation", name, want)), same_domain):
                problems.append(f"{label} {engine} validation {name}: {got}, reference {want}")
    for name, want in (reference[1] or {}).items():
        if want not in UNDECIDED:
            continue
        if tally is not None:
            tally["reference validation undecided"] += 1
        decided = {engine: v[1][name] for engine, v in results.items()
                   if v[1] is not None and v[1].get(name) in DECIDED}
        if len(set(decided.values())) > 1:
            problems.append(f"{label} validation {name}: {decided}, reference {want}")


# Fault trees of the refinement of c: each event, the formulas the failures
# it may depend on weaken (replaced by TRUE, see random_spec), and the check
# of the refinement that, with those failures injected, must fail exactly
# where the event holds.
FAILURES = {"system.a.k-FAILURE_O": "a.G", "system.b.k-FAILURE_O": "b.G",
            "system.a.k-FAILURE_I": "a.A", "system.b.k-FAILURE_I": "b.A",
            "system.c-FAILURE_I": "c.A"}
EVENTS = {"system.c-FAILURE_O": (("a.G", "b.G", "c.A"), ("implementation", "c")),
          "system.a.k-FAILURE_I": (("b.G", "b.A", "c.A"), ("environment", "a.k")),
          "system.b.k-FAILURE_I": (("a.G", "a.A", "c.A"), ("environment", "b.k"))}
TOKEN = re.compile(r"\s*(<->|->|[()!&|]|TRUE|FALSE|[A-Za-z_][\w.]*(?:-FAILURE_[IO])?)")


def parse_event(formula):
    """A printed event formula (names, TRUE, FALSE, !, &, |, ->, <->) as a
    function of the set of failures that happen, and the names it reads."""
    tokens, at = [], 0
    while at < len(formula.rstrip()):
        m = TOKEN.match(formula, at)
        if m is None:
            raise ValueError(f"cannot read event formula {formula!r}")
        tokens.append(m.group(1))
        at = m.end()
    tokens.append(None)
    names = set()

    def binary(level):
        ops = [("<->",), ("->",), ("|",), ("&",)]
        if level == len(ops):
            return unary()
        left = binary(level + 1)
        while tokens[0] in ops[level]:
            op = tokens.pop(0)
            right = binary(level + 1) if op != "->" else binary(level)
            left = {"<->": lambda a, b: lambda f: a(f) == b(f),
                    "->": lambda a, b: lambda f: not a(f) or b(f),
                    "|": lambda a, b: lambda f: a(f) or b(f),
                    "&": lambda a, b: lambda f: a(f) and b(f)}[op](left, right)
        return left

    def unary():
        tok = tokens.pop(0)
        if tok == "!":
            inner = unary()
            return lambda f: not inner(f)
        if tok == "(":
            inner = binary(0)
            if tokens.pop(0) != ")":
                raise ValueError(f"unbalanced event formula {formula!r}")
            return inner
        if tok in ("TRUE", "FALSE"):
            return lambda f, v=(tok == "TRUE"): v
        if tok is None or tok in "()&|" or tok in ("->", "<->"):
            raise ValueError(f"cannot read event formula {formula!r}")
        names.add(tok)
        return lambda f: tok in f

    value = binary(0)
    if tokens != [None]:
        raise ValueError(f"trailing text in event formula {formula!r}")
    return value, names


def fault_tree_events(output):
    """{event: formula text} from a fault-tree run at verbosity 1; the
    refined contract's event when its obligation is TRUE or FALSE before
    any engine runs (the run records a NOT OK, or nothing)."""
    found = dict(re.findall(r"^\s*Result: (\S+) := (.*?)\s*$", output, re.M))
    found.setdefault("system.c-FAILURE_O", "TRUE" if "[NOT OK" in output else "FALSE")
    return found


def check_fault_trees(tesk, work, compose, engines, reference, problems, tally):
    """Every event of the fault tree of each engine ({time domain: engines})
    holds exactly under the failures whose injection makes the reference
    engine's discrete refinement check fail."""
    mark = "==== fault tree "
    injected = sorted({frozenset(c for c, v in zip(cause, bits) if v)
                       for cause, _ in EVENTS.values()
                       for bits in itertools.product([False, True], repeat=len(cause))},
                      key=sorted)
    script = ""
    for n, failed in enumerate(injected):
        with open(os.path.join(work, f"f{n}.kyv"), "w") as f:
            f.write(compose(failed))
        out = os.path.join(work, f"f{n}.xml")
        if os.path.exists(out):
            os.remove(out)
        script += (f"tesk_check_refinement -i f{n}.kyv -a {reference} -f xml_no_text -o f{n}.xml\n"
                   "reset\n")
    scripts = {"reference": ("discrete", script)}
    for domain, names in engines.items():
        scripts[domain] = (domain, "".join(
            f"echo {mark}{engine}\nset verbose_level 1\n"
            f"tesk_compute_fault_tree -C c -a {engine} -k {BOUND} -i s.kyv\n"
            "reset\nset verbose_level 0\n" for engine in names))
    outputs = {}
    for what, (domain, text) in scripts.items():
        try:
            run = run_script(tesk, work, domain, "ft.cmd", text)
        except subprocess.TimeoutExpired:
            problems.append(f"fault trees ({what}): tesk ran out of time ({domain}, 600 s)")
            return
        if run.returncode != 0 or "Error" in run.stderr:
            problems.append(f"fault trees ({what}): status {run.returncode}\n"
                            f"{run.stderr[-3000:]}")
            return
        outputs[what] = run.stdout
    fails = {}
    for n, failed in enumerate(injected):
        found, _ = verdicts(os.path.join(work, f"f{n}.xml"))
        fails[failed] = {key: v for key, v in found.items()}
    for domain, names in engines.items():
        for engine in names:
            label = f"fault tree {domain} {engine}"
            output = outputs[domain].split(mark + engine + " \n", 1)[1].split(mark, 1)[0]
            events = fault_tree_events(output)
            for event, (cause, key) in EVENTS.items():
                if event not in events:
                    problems.append(f"{label}: no event {event}")
                    continue
                try:
                    value, names_read = parse_event(events[event])
                except ValueError as error:
                    problems.append(f"{label}: {error}")
                    continue
                strange = sorted(n for n in names_read if FAILURES.get(n) not in cause)
                if strange:
                    problems.append(f"{label}: {event} := {events[event]} reads {strange}")
                    continue
                for bits in itertools.product([False, True], repeat=len(cause)):
                    failed = frozenset(c for c, v in zip(cause, bits) if v)
                    happens = value({n for n, c in FAILURES.items() if c in failed})
                    want = fails[failed].get(key)
                    tally["fault-tree events"] += 1
                    if want not in ("OK", "NOT_OK"):
                        tally["fault-tree references undecided"] += 1
                    elif happens and want != "NOT_OK":
                        problems.append(f"{label}: {event} := {events[event]} holds with "
                                        f"{sorted(failed)} injected, but {key} is {want}")
                    elif not happens and want == "NOT_OK":
                        # A bounded search may miss a longer run, never invent one.
                        if engine == "bmc":
                            tally["fault-tree events bmc missed"] += 1
                        else:
                            problems.append(f"{label}: {event} := {events[event]} fails with "
                                            f"{sorted(failed)} injected, but {key} is NOT_OK")


def check_traces_shown(label, results, problems):
    """A failed refinement obligation comes with its counterexample in every
    engine where one engine shows one (an obligation TRUE before any engine
    runs has none anywhere)."""
    shown = {key for _, _, traces, _ in results.values() for key in traces}
    for engine, (refinement, _, traces, _) in results.items():
        for key, got in (refinement or {}).items():
            if got == "NOT_OK" and key in shown and key not in traces:
                problems.append(f"{label} {engine} {key}: NOT OK without a counterexample")


def check_integer(results, problems):
    ic3_r, ic3_v = results["ic3"][:2]
    bmc_r, bmc_v = results["bmc"][:2]
    for key, got in ic3_r.items():
        other = bmc_r.get(key)
        if got not in ("OK", "NOT_OK"):
            problems.append(f"integer ic3 {key}: {got}")
        if (got == "NOT_OK") != (other == "NOT_OK") or (got == "OK" and other not in
                                                        ("OK", "BOUND_OK")):
            problems.append(f"integer {key}: ic3 {got}, bmc {other}")
    ic3_traces, bmc_traces = results["ic3"][2], results["bmc"][2]
    for name, got in ic3_v.items():
        other = bmc_v.get(name)
        if verdict_problem(True, "bmc", other, bmc_traces.get(("validation", name, other)), got,
                           ic3_traces.get(("validation", name, got)), True):
            problems.append(f"integer validation {name}: ic3 {got}, bmc {other}")


def z3_oracle(z3, obligations, results, reference_engine, mode, problems, tally):
    """Every obligation that a short lasso satisfies must be NOT OK for
    every engine of RESULTS; those the reference proves must have none."""
    found = lasso_satisfiable(z3, list(obligations.values()), LONGEST, mode)
    for key, sat in zip(obligations, found):
        tally["z3 sat"] += sat
        for engine, (refinement, *_) in results.items():
            got = refinement.get(key)
            if sat and got != "NOT_OK":
                problems.append(f"z3: a lasso of at most {LONGEST} states violates {key}, "
                                f"{engine} says {got}")
        if not sat and results[reference_engine][0].get(key) == "NOT_OK":
            tally["longer counterexamples"] += 1


# Modes without an oracle: the time domain, the reference engine (it must
# decide every obligation), and the engines that must agree with it.
ALONE = {"timed": ("timed", "ic3", ["bmc", "auto"]),
         "hybrid": ("hybrid", "default", ["bdd", "ic3", "bmc", "auto"]),
         "hybrid-integer": ("hybrid", "default", ["bdd", "ic3", "bmc", "auto"]),
         "continuous": ("hybrid", "default", ["ic3", "bmc", "auto"])}


def hybrid_engines(engines, mode, asynchronous):
    """The engines that take a check of this mode: a stuttering component
    keeps its integer ports from one step to the next, which the BDD engine
    refuses in hybrid time."""
    if asynchronous and mode == "hybrid-integer":
        return [e for e in engines if e != "bdd"]
    return engines


def check_alone(tesk, work, mode, asynchronous, problems, tally):
    """Timed time with bounded operators, or hybrid time with continuous
    ports: the reference engine decides every obligation, the others give
    its verdicts (bounded model checking contradicts none)."""
    domain, first, others = ALONE[mode]
    results = run_engines(tesk, work, domain,
                          [first] + hybrid_engines(others, mode, asynchronous), mode, tally)
    if isinstance(results, str):
        problems.append(results)
        return
    check_traces_shown(domain, results, problems)
    reference = results.pop(first)
    for key, got in reference[0].items():
        tally[got] += 1
        if got not in ("OK", "NOT_OK"):
            problems.append(f"{domain} {first} {key}: {got}")
    compare(domain, reference, results, problems, tally=tally)


def report(problems, n, args, kyv, stem="s"):
    if problems:
        print(f"spec {n} (seed {args.seed}):\n  " + "\n  ".join(problems) + "\n" + kyv)
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            with open(os.path.join(args.keep, f"{stem}{args.seed}_{n}.kyv"), "w") as f:
                f.write(kyv)
    sys.stdout.flush()


def grow(size):
    """Set the generator's sizes for --size SIZE (0 leaves them)."""
    global WIDTH, TOP
    if size <= 0:
        return
    WIDTH = 3 + min(size, 3)
    TOP = 3 + 2 * size
    # An unconnected output on a and b each, a's read by a new system output.
    SYSTEM["y2"] = "range"
    TA["q"] = "range"
    TB["w"] = "bool"
    SIGNALS["a.q"] = "range"
    SIGNALS["b.w"] = "bool"


# The system inputs and outputs that --events and --params add (element
# names for arrays), and the source of each added system output.
SYSTEM_INPUTS = set()
EXTRA_OUTPUTS = {}


def add_port_options(parser):
    parser.add_argument("--events", action="store_true",
                        help="event input ports, arrays of events, Booleans and range ports"
                        " (a subcomponent reads some, the others only the system's formulas)")
    parser.add_argument("--params", action="store_true",
                        help="parameters, Boolean, range and an array, some read only by the"
                        " system's formulas")


def widen(mode, events=False, params=False, counts=False):
    """Event input ports, arrays of events, Booleans and range ports, and
    parameters (one an array) on the system; a subcomponent reads some of
    them, the others only the system's contracts and validation
    properties read."""
    rtype = {"continuous": "real"}.get(mode) or port_type("range", mode)

    def declare(component, line, kind, names, inputs=True):
        DECLARED[component].append((line, kind))
        ports = {"system": SYSTEM, "TA": TA, "TB": TB}[component]
        for n in names:
            ports[n] = kind
            if component == "system" and inputs:
                SYSTEM_INPUTS.add(n)
    if events:
        declare("system", "    INPUT PORT e0: event;\n", EVENT, ["e0"])
        declare("system", "    INPUT PORT ea: array(2) of event;\n", EVENT, ["ea[0]", "ea[1]"])
        declare("system", "    INPUT PORT ba: array(2) of boolean;\n", "bool",
                ["ba[0]", "ba[1]"])
        # Arrays of continuous ports are refused: integers there.
        array = "integer" if mode == "continuous" else port_type("range", mode)
        declare("system", f"    INPUT PORT na: array(2) of {array};\n", "range",
                ["na[0]", "na[1]"])
        declare("system", "    OUTPUT PORT yb: array(2) of boolean;\n", "bool",
                ["yb[0]", "yb[1]"], inputs=False)
        EXTRA_OUTPUTS.update({"yb[0]": "b.o", "yb[1]": "x0"})
        declare("TA", "    INPUT PORT f: event;\n", EVENT, ["f"])
        # A Boolean input is declared as the others are.
        TB["g"] = "bool"
        EXTRA_INPUTS["a"]["f"] = "ea[0]"
        EXTRA_INPUTS["b"]["g"] = "ba[0]"
        EVENT_SIGNALS.update({"e0", "ea[0]", "ea[1]"})
    if params:
        declare("system", "    PARAMETER p0: boolean;\n", PARAM_BOOL, ["p0"])
        declare("system", f"    PARAMETER pn: {rtype};\n", PARAM_RANGE, ["pn"])
        declare("system", "    PARAMETER pa: array(2) of boolean;\n", PARAM_BOOL,
                ["pa[0]", "pa[1]"])
        declare("TA", "    PARAMETER q0: boolean;\n", PARAM_BOOL, ["q0"])
        declare("TB", "    PARAMETER r0: boolean;\n", PARAM_BOOL, ["r0"])
        EXTRA_INPUTS["a"]["q0"] = "p0"
        EXTRA_INPUTS["b"]["r0"] = "pa[0]"
        PARAMETER_SIGNALS.update({"p0", "pn", "pa[0]", "pa[1]"})
    if params and counts:
        # Read only by the system's formulas, element by element.
        array = "integer" if mode == "continuous" else rtype
        declare("system", f"    PARAMETER pv: array(2) of {array};\n", PARAM_RANGE,
                ["pv[0]", "pv[1]"])
        PARAMETER_SIGNALS.update({"pv[0]", "pv[1]"})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--mode", default="finite",
                        choices=["finite", "domains", "integer", "integer-domains", "real",
                                 "word", "word-domains", "timed", "hybrid", "hybrid-integer",
                                 "continuous"])
    parser.add_argument("--count", type=int, default=50)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--corebatch")
    parser.add_argument("--keep", help="directory for the specifications that disagree")
    parser.add_argument("--async", dest="asynchronous", action="store_true",
                        help="asynchronous refinements (no z3 oracle: the components stutter)")
    parser.add_argument("--wide", action="store_true",
                        help="also xor, <->, never, next, rise, fall, change, terms with"
                        " -, *, min, max, abs and ?:, and bounded temporal operators")
    parser.add_argument("--signed", action="store_true",
                        help="signed words in modes word and word-domains")
    parser.add_argument("--size", type=int, default=0,
                        help="larger specifications: formulas SIZE levels deeper, more"
                        " validation properties, wider ranges and words, and (from 1 on)"
                        " a further port on each subcomponent, one of them a system output")
    add_port_options(parser)
    parser.add_argument("--counts", action="store_true",
                        help="integer terms made only of Booleans (count, toint, ?: between"
                        " constants) in connections, contracts and validation properties;"
                        " with --params also an array parameter of the range ports' type")
    parser.add_argument("--next-connections", action="store_true",
                        help="with --counts, connections to y1 and b.i may also read the next"
                        " value of a Boolean port under toint")
    args = parser.parse_args()
    args.wide = args.wide or args.mode == "timed"
    global SIGNED
    SIGNED = args.signed
    grow(args.size)
    if (args.events or args.params) and args.mode not in ALONE:
        parser.error(f"--events and --params take a mode of {', '.join(ALONE)}")
    if args.counts and is_word(args.mode):
        parser.error("--counts takes a mode whose range ports are not words")
    widen(args.mode, args.events, args.params, args.counts)
    z3 = shutil.which("z3")
    if z3 is None:
        print("z3 is not installed: skipped")
        return 77
    tesk = os.path.abspath(args.tesk)
    rng = random.Random(args.seed)
    replay = load("refine-replay") if args.corebatch else None
    failures = replayed = 0
    tally = collections.Counter()
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            kyv, witnesses, obligations, questions, compose = random_spec(
                rng, args.mode, args.asynchronous, args.wide, args.size, args.counts,
                args.next_connections)
            replayed_on = {**obligations, **{("validation",) + k: f for k, f in witnesses.items()}}
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            with open(os.path.join(work, "s-t.kyv"), "w") as f:
                f.write(with_time_port(kyv))
            problems = []
            if args.mode in ALONE:
                check_alone(tesk, work, args.mode, args.asynchronous, problems, tally)
                report(problems, n, args, kyv)
                failures += bool(problems)
                continue
            integer = unbounded(args.mode)
            domains = list(DOMAINS) if args.mode.endswith("domains") else ["discrete"]
            engines = (["ic3", "bmc", "auto"] if integer else DOMAINS["discrete"][1]) + ["kzeno"]
            results = run_engines(tesk, work, "discrete", engines)
            if isinstance(results, str):
                problems.append(results)
            else:
                check_traces_shown("discrete", results, problems)
                reference_engine = "ic3" if integer else "bdd"
                for verdict in results[reference_engine][0].values():
                    tally[verdict] += 1
                if not args.asynchronous:
                    replay_traces(z3, replayed_on, results, "discrete", args.mode, problems,
                                  tally)
                    z3_oracle(z3, obligations, results, reference_engine, args.mode, problems,
                              tally)
                    check_consistency(z3, tesk, work, domains, questions, args.mode, problems,
                                      tally)
                trees = {"discrete": ["ic3", "bmc"] if integer else ["bdd", "bmc", "ic3"]}
                if len(domains) > 1:
                    trees["hybrid"] = ["bmc", "auto"] if integer else ["bdd", "bmc", "auto"]
                check_fault_trees(tesk, work, compose, trees, reference_engine, problems, tally)
                if integer:
                    check_integer(results, problems)
                    reference = results["ic3"]
                    compare("discrete", reference,
                            {e: results[e] for e in ("auto", "kzeno")}, problems)
                else:
                    reference = results.pop("bdd")
                    compare("discrete", reference, results, problems)
                for domain in domains[1:]:
                    found = run_engines(tesk, work, domain,
                                        [e for e in DOMAINS[domain][1]
                                         if not (integer and e == "bdd")])
                    if isinstance(found, str):
                        problems.append(found)
                    else:
                        check_traces_shown(domain, found, problems)
                        compare(domain, reference, found, problems, same_domain=False)
                        if not args.asynchronous:
                            replay_traces(z3, replayed_on, found, domain, args.mode, problems,
                                          tally)
                if replay is not None and not integer:
                    found = replay.replay_all(tesk, os.path.abspath(args.corebatch), "s.kyv",
                                              kyv, ["bdd", "ic3", "bmc"])
                    for engine, (done, failed) in found.items():
                        replayed += done
                        if failed:
                            problems.append(f"{engine}: {failed} traces do not replay")
            report(problems, n, args, kyv)
            failures += bool(problems)
    print(f"{args.count} specifications ({args.mode}), reference verdicts "
          f"{dict(sorted(tally.items()))}, {replayed} traces replayed by corebatch, "
          f"{failures} with disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
