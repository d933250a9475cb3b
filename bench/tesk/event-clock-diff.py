#!/usr/bin/python3
"""Refinement verdicts of timed time against hybrid time on random relay
contracts with time_until and time_since bounds.

A system with an input x and an output y is refined by a relay (i := x,
y := r.o); the system's guarantee and the relay's assumption and guarantee
are random formulas (always, in the future, until, implication, negation,
conjunction) over the ports and bounds time_until(next(p)) REL b and
time_since(next(p)) REL b. Hybrid time (default engine), timed time
(default engine) and timed bounded model checking check the refinement: no
run may prove (OK) what another refutes (NOT OK), and no run may print an
error.

Not part of the test suite:

    bench/tesk/event-clock-diff.py [--ic3] [--bound B] [--depth D] [--defines]
                                   build/release/tesk [count] [seed] [keep]

Disagreements are listed, and the specifications copied under keep.
--ic3 also checks each refinement with timed IC3 (-a ic3); --bound B draws
the bounds from 0 to B (3 by default) and --depth D nests the formulas up
to D levels (3 by default). --defines writes most comparisons of event
clocks through interface defines of their component (at times a define
of a define) and checks each run against the same specification with the
defines written out: the verdicts must be equal.

Seeds 80900 to 80999 and 81000 to 81399 (500 specifications): the build
whose bounds on time_until and time_since held on runs without an event
disagreed with hybrid time on 61 of them (15 and 46); since a bound holds
only while an event is ahead (behind), 4 remain (1 and 3), of two kinds,
both from readings the two time domains do not share:
- hybrid NOT OK, timed OK (seeds 81274, 81298), over runs on which the
  relay's input stays true: timed time reads next(i) at a state followed by
  a time elapse as i at the next state, so the event next(i) holds all
  along an open interval and time_until(next(i)) is 0 there, where hybrid
  time has the event on discrete transitions only. Seed 81274: system
  "(x) until (!x)", relay "time_until(next(i)) >= 3".
- hybrid OK, timed NOT OK (seeds 80997, 81118): at a time point where the
  event holds, timed time_until counts to the next event strictly later,
  where hybrid time_until is 0. Smallest: system
  "always (next(y) -> time_until(next(y)) <= 0)", relay "TRUE".

Seeds 82300 to 82699 (400 specifications) and, with --ic3 --bound 6
--depth 4, 82700 to 82999 (300): 11 disagreements, each of the two kinds
above (9 of the first, 2 of the second); no error, and timed IC3 agreed
with the default engine on every check. Their consistency checks (plain
and -j, seeds 84000 to 84299) differ between the domains on 3
specifications, all from next(p) read across a time elapse. Seeds 85000 to
85099 with --ic3 on the sanitizer build whose intervals keep a bound on
time_until (time_since) stable up to (from) the event: 0 disagreements,
no error.

Seeds 85400 to 85599 with --ic3 (default bounds 85400 to 85499, --bound 6
--depth 4 85500 to 85549, plain 85550 to 85599; again with --bound 1
--depth 5 85400 to 85499 and --bound 4 --depth 2 85500 to 85599; 400
specifications): no error, timed IC3 agreed with the default engine on
every check, and 5 disagreements between the domains, all of the two
kinds above: 85411, 85409, 85497 and 85547 of the first (the hybrid
counterexample keeps the input true across elapses), 85540 of the second
(relay "(!(time_until(next(i)) <= 0)) until (always (time_since(next(i))
> 4))", satisfiable in timed time only).

Seeds 85701 to 85900 with --ic3 (default bounds 85701 to 85720 and
85861 to 85900; --bound 6 --depth 4 85721 to 85760 and 85881 to 85900;
--bound 3 --depth 3 85741 to 85780; --bound 1 --depth 5 85761 to 85800;
--bound 4 --depth 2 85801 to 85860; 260 specifications), every run by the
release build and by a clang build with the undefined-behaviour checks,
their outputs compared: the two builds agreed on every verdict, no error,
timed IC3 agreed with the default engine on every check, and 4
disagreements between the domains, all of the first kind above (85716,
85764, 85802, 85829: the relay's output or input held true across
elapses; 85802: system "(time_until(next(x)) > 3 -> time_until(next(x))
<= 4)", relay "always (i)").

Seeds 87111 to 87167 (runs of 8 and of 4, the options rotated over
--ic3, --bound 6 --depth 4, --defines, --bound 1 --depth 5 and --bound 4
--depth 2 --defines): no error, timed IC3 agreed with the default engine
on every check, and 6 disagreements between the domains, all of the two
kinds above: 87124, 87129, 87132 and 87141 of the first (the relay's
input or output held true across elapses), 87151 and 87156 of the second
(87156: system "y", relay "(((time_until(next(o)) > 0 & !i)) until ((o &
o)) & in the future ((time_until(next(o)) > 0) until (o)))").

Seeds 87991 to 88040 (release build, runs of 25), every seed plain, with
--ic3, --defines and --bound 5 --depth 4, then with --ic3 --defines, --ic3
--bound 2 --depth 5 and --defines --depth 4 --bound 4, then 10 with --ic3
and 10 with --defines on the sanitizer build: no error, timed IC3 agreed
with the default engine on every check, and in 370 specification runs
two specifications disagree between the domains, one of each kind above:
88020 (plain and --ic3) of the first (system "always (!((!y -> time_until(next(y)) >
3)))", which no run meets; relay "(i) until ((time_since(next(i)) > 3 & in
the future (!o)))", met in hybrid time by an input held true across an
elapse), 88030 (--defines --depth 4 --bound 4) of the second (relay
"always (time_until(next(i)) > 0)", which hybrid time reads as 0 at every
event, so that only timed time has runs of it).

Seeds 88561 to 88630 (release build, runs of 10), every seed plain, with
--ic3, --defines and --bound 5 --depth 4, then with --ic3 --defines, --ic3
--bound 2 --depth 5, --defines --depth 4 --bound 4 and --bound 1 --depth
5, then 5 from 88563 with --ic3 and with --defines on the sanitizer build:
no error, timed IC3 agreed with the default engine on every check, and in
570 specification runs one specification disagrees between the domains,
of the first kind above: 88608 (--bound 1 --depth 5; relay "(o &
time_since(next(i)) > 0)" assuming, "time_until(next(i)) >= 1"
guaranteeing), hybrid NOT OK with a counterexample that keeps x true
from time 0 across every elapse, timed OK.

Seeds 89126 to 89175 (release build, runs of 10), every seed plain, with
--ic3, --defines and --bound 5 --depth 4, then with --ic3 --defines, --ic3
--bound 2 --depth 5, --defines --depth 4 --bound 4 and --bound 1 --depth
5, then 5 each from 89127, 89139, 89151, 89163 and 89175 on the sanitizer
build (--ic3, --defines, --ic3 --bound 6 --depth 4, --defines --bound 1
--depth 5, --ic3 in turn): no error, timed IC3 agreed with the default
engine on every check, the defines with their bodies written out, and in
425 specification runs four specifications disagree between the domains,
each from one of the two readings above. Of the first: 89134 (plain and
--ic3; relay "((!i -> time_since(next(i)) < 0)) until
((time_since(next(i)) >= 2) until (time_since(next(i)) > 0))", hybrid NOT
OK with x true from time 0 across every elapse), 89174 (--defines --depth
4 --bound 4; system "time_until(next(y)) >= 0", relay "always (o)", timed
OK since o held true makes next(o) an event all along) and, the other way
round, 89140 (plain, --ic3, --defines, --ic3 --defines, and --defines on
the sanitizer build; system "(always (time_until(next(x)) <= 0) -> y)",
relay assuming "(i -> !i)": timed NOT OK with x true across every elapse,
so that the time until next(x) is 0 all along). Of the second: 89166
(--defines --depth 4 --bound 4, and --defines --bound 1 --depth 5 on the
sanitizer build; system "in the future ((!y) until ((time_since(next(x)) <
0) until (in the future (time_until(next(x)) <= 0))))", which hybrid time
meets at the events of x the relay requires, timed NOT OK).

Seeds 89276 to 89375 (release build, runs of 10), the options by seed
modulo 8 (plain, --ic3, --defines, --bound 5 --depth 4, --ic3 --defines,
--ic3 --bound 2 --depth 5, --defines --depth 4 --bound 4, --bound 1
--depth 5), then with the turn shifted by four, then 5 each of every
tenth seed on the sanitizer build (the first turn): no error, no
sanitizer report, timed IC3 agreed with the default engine on every
check, and in 2,050 specification runs five specifications disagree
between the domains, all from the first reading above. Hybrid NOT OK,
timed OK: 89293 (system "in the future (!((x & y)))", relay assuming
"time_until(next(o)) < 2", also through a define, and guaranteeing "!o":
the hybrid counterexample holds o true from time 0 across every elapse
with no discrete step, so no event of next(o) is ahead), 89321 (the same
with y), 89323 (system "time_until(next(y)) < 4" through a define of a
define, relay "!(in the future (!o))") and 89361 (x true from time 0
across every elapse). The other way round, 89374 (system "... & !x",
relay "(in the future ((time_until(next(o)) <= 0 -> !i)) -> always
(always (!i)))"): timed NOT OK with o held true, so that the time until
next(o) is 0 all along, which no hybrid run allows.

Seeds 89778 to 89800, one specification a seed and run, eight times, the
options by seed modulo 8 (plain, --ic3, --defines, --bound 5 --depth 4,
--ic3 --defines, --ic3 --bound 2 --depth 5, --defines --depth 4 --bound 4,
--bound 1 --depth 5) shifted by one more each time, so that every seed ran
with each set; then one each of the seeds ending in 5 (the first turn), 0
(the third) and 3 and 8 (the fourth) on the sanitizer build: no error, no
sanitizer report, timed IC3 agreed with the default engine on every check
and the defines with the written-out twin on every run, and in 184
specification runs on the release build (and 10 on the sanitizer build)
two disagree between the domains, both of the first reading above (hybrid
NOT OK, timed OK, the hybrid counterexample holding the input true from
time 0 across every elapse with no discrete step): 89779 (--defines
--depth 4 --bound 4: system "in the future ((((!y -> !x) & (x) until (y)))
until (((d0 -> !y) -> (y -> !x))))" with d0 := time_until(next(y)) >= 0,
relay "always (in the future (!(time_until(next(o)) >= 4)))") and 89800
(the same options: system "in the future (!x)", relay "(in the future (o))
until ((d0 -> !i))" with d0 := time_until(next(i)) <= 2).

Seeds 89801 to 90000 (release build, runs of 10): the runs from 89801 to
89820 by seed modulo 8 (plain, --ic3, --defines, --bound 5 --depth 4,
--ic3 --defines, --ic3 --bound 2 --depth 5, --defines --depth 4 --bound
4, --bound 1 --depth 5); then the runs from 89801, 89811, ..., 89991,
eight times, the options by the run's place modulo 8 shifted by one more
each time, so that every run had each set; then the runs from every seed
89801 to 89990 by seed modulo 8; and the runs from 89801, 89841, 89881,
89921 and 89961 on the sanitizer build with the first and the fourth
turn: no error, no sanitizer report, timed IC3 agreed with the default
engine on every check and the defines with the written-out twin on every
run, and in 3,700 specification runs on the release build (100 on the
sanitizer build) fifteen specifications disagree between the domains,
each from one of the two readings above. Of the first, hybrid NOT OK and
timed OK with a hybrid counterexample that holds the input or the relay's
output true from the first state (90000: from the first discrete step)
across every elapse: 89814, 89827, 89831, 89862, 89916, 89933 (system "!(always
(!(!y)))", relay "time_until(next(o)) > 2": o held true makes next(o) an
event all along in timed time), 89960, 89965 and 90000; the other way
round, timed NOT OK with x (89820) or o (89918, relay "always
(time_until(next(o)) <= 0)", which no hybrid run meets) held true across
the loop's elapses: 89820 and 89918. Of the second, timed NOT OK at the
time point of an event, where timed time_until counts to the next event
strictly later: 89813 (system "x", relay "always
(((time_until(next(i)) >= 0 -> time_since(next(i)) < 3)) until
(time_since(next(i)) >= 2))": with x false and an event at time 0, timed
time_until is false there, hybrid 0), 89920, 89959 and 89997 (system
"time_until(next(x)) < 3" through a define).

Seeds 90001 to 90200 (release build, runs of 10), the options by the run's
place modulo 8 shifted by four (--ic3 --defines first), then the run from
90181 on the sanitizer build: no error, no sanitizer report, timed IC3
agreed with the default engine on every check and the defines with the
written-out twin on every run, and in 200 specification runs (10 on the
sanitizer build) four disagree between the domains, all from the first
reading above. Hybrid NOT OK and timed OK with a hybrid counterexample that
holds the relay's input true from time 0 across every elapse: 90013, 90061
(system "!(d0)" with d0 := time_until(next(x)) > 0, relay "always (i)") and
90100 (system "in the future (!x)", relay guaranteeing "in the future
(time_since(next(i)) >= 3)", which timed time cannot meet with i held true,
an event of next(i) all along). The other way round, 90154 (system "in the
future (!(time_until(next(x)) <= 0))", relay "always (i)"): timed NOT OK
with x held true, the time until next(x) 0 all along.

Seeds 90201 to 90400 (release build, runs of 10), the options by the run's
place modulo 8 (plain, --ic3, --defines, --bound 5 --depth 4, --ic3
--defines, --ic3 --bound 2 --depth 5, --defines --depth 4 --bound 4, --bound
1 --depth 5), then with the turn shifted by four; then the runs from 90201
and 90301 on the sanitizer build (the first turn): no error, no sanitizer
report, timed IC3 agreed with the default engine on every check and the
defines with the written-out twin on every run, and in 400 specification
runs (20 on the sanitizer build, which repeat the release verdicts) seven
specifications disagree between the domains in eight runs, each from one of
the two readings above. Of the first, hybrid NOT OK and timed OK with a
hybrid counterexample that holds the relay's input or output true across
elapses: 90208 (plain; system "y", relay "in the future (((i & o) &
(time_since(next(i)) > 3) until (!o)))", x true from time 0 across every
elapse), 90214 (--ic3; system "in the future (time_since(next(x)) >= 0)"),
90261 (--defines --depth 4 --bound 4; system "!(d0)" with d0 :=
time_until(next(y)) > 1, relay "always (o)") and 90221 (second turn; relay
guaranteeing "!i & time_until(next(o)) > 1" and "always (o)", which timed
time cannot meet, o held true making next(o) an event all along). The other
way round, timed NOT OK with o or x held true, the time until its next value
0 all along: 90248 (both turns; system "!(always (time_until(next(y)) <=
0))") and 90286 (second turn; system "in the future ((always
(time_until(next(x)) <= 0) -> always (!x)))", relay assuming "!o" and
guaranteeing "!i"). Of the second, 90389 (--defines; system "(!y) until
(d0)" with d0 := time_until(next(x)) < 1, relay "(!o) until (d1)" with d1 :=
time_since(next(i)) >= 3): in the timed counterexample the only event of
next(x) is at time 0, where timed time_until counts to a later one and
hybrid time_until is 0.

Seeds 90501 to 90700 (release build, runs of 10), the options by the run's
place modulo 8 (plain, --ic3, --defines, --bound 5 --depth 4, --ic3
--defines, --ic3 --bound 2 --depth 5, --defines --depth 4 --bound 4, --bound
1 --depth 5), then with the turn shifted by four; then the runs from 90501
(plain) and 90601 (--ic3) on the sanitizer build: no error, no sanitizer
report, timed IC3 agreed with the default engine on every check and the
defines with the written-out twin on every run, and in 400 specification
runs (20 on the sanitizer build) one specification disagrees between the
domains, of the first reading above: 90657 (second turn, --bound 5 --depth
4; system "time_since(next(x)) > 4", relay guaranteeing "(in the future
(time_since(next(i)) < 5)) until ((time_since(next(i)) < 5 & always
(time_since(next(i)) <= 0)))"), hybrid OK since no hybrid run meets the
relay's always, timed NOT OK with x held true from time 0 across every
elapse, the time since next(x) 0 all along.

Seeds 90901 to 91100 (release build, runs of 10), the options by the run's
place modulo 8 (plain, --ic3, --defines, --bound 5 --depth 4, --ic3
--defines, --ic3 --bound 2 --depth 5, --defines --depth 4 --bound 4,
--bound 1 --depth 5), six times, the turn shifted by none, two, four, six,
one and five; then the runs from 90911, 90961, 91011 and 91061 (the turn
shifted by none) and from 90931, 90981, 91031 and 91081 (by four) on the
sanitizer build: no error, no sanitizer report, timed IC3 agreed with the
default engine on every check and the defines with the written-out twin on
every run, and in 1,200 specification runs (80 on the sanitizer build,
which repeat the release verdicts) thirteen specifications disagree between
the domains, each from one of the two readings above. Of the first, hybrid
NOT OK and timed OK with a hybrid counterexample that holds the input (or
the relay's output) true across elapses: 90957, 90958 (relay "(i) until
(time_since(next(i)) > 3)", system "!(x)"), 90967 (relay's output held
true), 90978, 90991 (system "in the future ((dd0 & x))" with dd0 a define
of time_since(next(x)) >= 0: no discrete step after time 0, so no event of
next(x)), 91034, 91049 (system "time_until(next(y)) < 4", relay "!(in the
future ((!o & !o)))") and 91098. The other way round, timed NOT OK with x
held true, the time since (until) next(x) 0 all along, which no hybrid run
allows: 90990 (relay "in the future (in the future (always (dd1)))" with
dd1 := time_since(next(i)) <= 0), 91070 and 91081 (relay "always
(time_until(next(i)) <= 0)"). Of the second, hybrid OK since the relay has
no hybrid run, its until needing time_until(next(...)) > 0 at an event,
which only timed time allows: 91030 (relay "(d0) until (time_since(next(i))
> 1)" with d0 := time_until(next(i)) > 0) and 91076.

Seeds 91141 to 91180 (release build, runs of 6), by seed modulo 4 plain,
--ic3, --defines and --bound 4 --depth 4; then 91291 to 91310 (runs of 10)
with the turn shifted by one; then 91145, 91155, 91165 and 91175 by the
first turn on the sanitizer build: no error, timed IC3 agreed with the
default engine on every check and the defines with the written-out twin on
every run, and in 440 specification runs (24 more on the sanitizer build,
which repeat the release verdicts) two specifications disagree between the
domains, one of each reading above. 91302 (--bound 4 --depth 4, in three
runs) of the first: hybrid NOT OK with a counterexample that holds x true
from time 0 across every elapse (relay "(time_until(next(o)) <= 3 & (always
(i) & always (i)))"), timed OK. 91182 (--bound 4 --depth 4) of the second:
system "(!(!y) -> in the future (time_until(next(x)) < 2))", relay "(i)
until ((time_since(next(i)) >= 0 & time_until(next(o)) >= 1))"; the relay's
until needs an event of next(i) behind, at which hybrid time reads
time_until(next(x)) as 0, so hybrid OK; timed NOT OK, with next(x) at time
0 only and no later event.

Seeds 91541 to 91600 (release build, runs of 6), by run plain, --ic3,
--defines, --bound 4 --depth 4 and --ic3 --defines in turn; then the run
from 91565 (--ic3 --defines) on the sanitizer build: no error, timed IC3
agreed with the default engine on every check and the defines with the
written-out twin on every run, and in 60 specifications (6 more on the
sanitizer build, which repeat the release verdicts) two disagree between
the domains, both of the first kind above, the relay's output held true
across elapses with no event: 91553 (--defines; system "in the future
(!y)", relay guarantee "!(d0)" with d0 := time_until(next(o)) <= 2: hybrid
NOT OK on a run where o stays true and nothing happens, timed OK) and
91576 (plain; system "(y) until (in the future ((time_until(next(x)) <= 0)
until (time_until(next(y)) <= 2)))", relay "(always (in the future (!o))
-> time_since(next(i)) < 1)").

Seeds 91981 to 91998 (release build, runs of 6), by run plain, --ic3 and
--defines: no error, and 0 disagreements in 18 specifications.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

RUNS = (("hybrid", [], ""), ("timed", ["-tesk-timed"], ""),
        ("timed-bmc", ["-tesk-timed"], " -a bmc"))
CHECKS = ("implementation", "environment")


BOUND = 3
# Set by --defines: the event-clock comparisons written through defines,
# each a (component, name, body); a formula holds "@k@" for the k-th.
DEFINES = None


def atom(rng, system):
    inp, out = ("x", "y") if system else ("i", "o")
    rel = rng.choice(["<=", "<", ">=", ">"])
    b = rng.randint(0, BOUND)
    atoms = [inp, out, f"!{out}", f"!{inp}", f"time_until(next({out})) {rel} {b}",
             f"time_since(next({inp})) {rel} {b}", f"time_until(next({inp})) {rel} {b}"]
    chosen = rng.choice(atoms)
    if DEFINES is None or not chosen.startswith("time_") or rng.random() < 0.3:
        return chosen
    k = len(DEFINES)
    DEFINES.append(("system" if system else "Relay", f"d{k}", chosen))
    # At times a define of a define.
    if rng.random() < 0.3:
        DEFINES.append(("system" if system else "Relay", f"dd{k}", f"d{k}"))
        return f"@{k + 1}@"
    return f"@{k}@"


def written(text, through_defines):
    """text with its defines' names, or with their bodies written out."""
    bodies = {name: body for _, name, body in DEFINES}

    def body(k):
        b = DEFINES[k][2]
        while b in bodies:
            b = bodies[b]
        return f"({b})"
    if through_defines:
        return re.sub(r"@(\d+)@", lambda m: DEFINES[int(m.group(1))][1], text)
    return re.sub(r"@(\d+)@", lambda m: body(int(m.group(1))), text)


def declarations(component):
    return "".join(f"    DEFINE {name} := {body};\n" for owner, name, body in DEFINES or []
                   if owner == component)


def formula(rng, depth, system):
    if depth == 0 or rng.random() < 0.25:
        return atom(rng, system)
    sub = lambda: formula(rng, depth - 1, system)
    return rng.choice([lambda: f"always ({sub()})", lambda: f"in the future ({sub()})",
                       lambda: f"({sub()} -> {sub()})", lambda: f"!({sub()})",
                       lambda: f"({sub()} & {sub()})",
                       lambda: f"({sub()}) until ({sub()})"])()


def spec(rng, depth, through_defines=True):
    guarantee = formula(rng, depth, True)
    relay = formula(rng, depth, False)
    assume = "TRUE" if rng.random() < 0.6 else formula(rng, 1, False)
    if DEFINES is not None:
        guarantee = written(guarantee, through_defines)
        relay = written(relay, through_defines)
        assume = written(assume, through_defines)
    system_defines = declarations("system") if through_defines else ""
    relay_defines = declarations("Relay") if through_defines else ""
    return f"""COMPONENT system
  INTERFACE
    INPUT PORT x: boolean;
    OUTPUT PORT y: boolean;
{system_defines}    CONTRACT c
      assume: TRUE;
      guarantee: {guarantee};
  REFINEMENT
    SUB r: Relay;
    CONNECTION r.i := x;
    CONNECTION y := r.o;
    CONTRACT c REFINEDBY r.k;
COMPONENT Relay
  INTERFACE
    INPUT PORT i: boolean;
    OUTPUT PORT o: boolean;
{relay_defines}    CONTRACT k
      assume: {assume};
      guarantee: {relay};
"""


CHECK = re.compile(r'Checking the correct (implementation|environment) of "[^"]+"\.\.\.')
VERDICT = re.compile(r"\[(OK|NOT OK|BOUND OK|UNKNOWN)")


def run(tesk, work, options, engine):
    """The verdict of each check, and the run's error text (empty when clean)."""
    cmd = f"tesk_check_refinement -i s.kyv{engine}\nquit\n"
    try:
        r = subprocess.run([tesk, "-quiet"] + options, input=cmd, capture_output=True,
                           text=True, cwd=work, timeout=120)
    except subprocess.TimeoutExpired:
        return {}, ""
    said = {}
    for m in CHECK.finditer(r.stdout):
        v = VERDICT.search(r.stdout, m.end())
        said[m.group(1)] = v.group(1) if v else None
    clean = r.returncode == 0 and not re.search(r"[Ee]rror|internal", r.stderr + r.stdout)
    return said, "" if clean else (r.stderr + r.stdout)[-300:]


def main():
    global BOUND, DEFINES
    args = sys.argv[1:]
    runs, depth = list(RUNS), 3
    defines = "--defines" in args
    if defines:
        args.remove("--defines")
    if "--ic3" in args:
        args.remove("--ic3")
        runs.append(("timed-ic3", ["-tesk-timed"], " -a ic3"))
    for flag in ("--bound", "--depth"):
        if flag in args:
            at = args.index(flag)
            if flag == "--bound":
                BOUND = int(args[at + 1])
            else:
                depth = int(args[at + 1])
            del args[at:at + 2]
    if not args:
        sys.exit(__doc__)
    tesk = os.path.abspath(args[0])
    count = int(args[1]) if len(args) > 1 else 50
    seed = int(args[2]) if len(args) > 2 else 1
    keep = args[3] if len(args) > 3 else None
    tally, bad = {}, 0
    for s in range(seed, seed + count):
        rng = random.Random(s)
        with tempfile.TemporaryDirectory() as work:
            DEFINES = [] if defines else None
            state = rng.getstate()
            with open(os.path.join(work, "s.kyv"), "w") as fh:
                fh.write(spec(rng, rng.randint(1, depth)))
            problems, said = [], {}
            for name, options, engine in runs:
                said[name], err = run(tesk, work, options, engine)
                if err:
                    problems.append(f"{name}: {err!r}")
            if defines:
                # The twin with every define written out is the oracle of
                # each run: same domain and engine, same verdicts.
                rng.setstate(state)
                DEFINES = []
                twin = os.path.join(work, "twin")
                os.mkdir(twin)
                with open(os.path.join(twin, "s.kyv"), "w") as fh:
                    fh.write(spec(rng, rng.randint(1, depth), through_defines=False))
                for name, options, engine in runs:
                    hand, err = run(tesk, twin, options, engine)
                    if err:
                        problems.append(f"{name} twin: {err!r}")
                    if hand != said[name]:
                        problems.append(f"{name}: defines {said[name]}, written out {hand}")
            for check in CHECKS:
                verdicts = {name: v.get(check) for name, v in said.items()}
                for name, v in verdicts.items():
                    tally[f"{name} {v}"] = tally.get(f"{name} {v}", 0) + 1
                if "OK" in verdicts.values() and "NOT OK" in verdicts.values():
                    problems.append(f"{check}: {verdicts}")
            if problems:
                bad += 1
                for p in problems:
                    print(f"seed {s}: {p}", flush=True)
                if keep:
                    shutil.copytree(work, os.path.join(keep, str(s)), dirs_exist_ok=True)
    print(f"{count} specifications (seed {seed}), {dict(sorted(tally.items()))}, "
          f"{bad} with disagreements or errors")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
