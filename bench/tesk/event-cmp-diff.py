#!/usr/bin/python3
"""Events compared in relations against the same formulas over connectives.

Each case is a system of two events e and f, a Boolean port b and a
continuous port x, refined by one subcontract over them. Every system
contract is written twice: once with events compared (e = FALSE, e != TRUE,
e = f, e = b, also in the condition of a choice over x) and once with the
connectives those comparisons mean (!e, e <-> f, ...). The two must get the
same verdict in every engine of hybrid time (default, bmc, ic3, bdd): an event
holds in discrete steps only, so in a continuous step e = FALSE holds as
!e does. The first contract is the subcontract itself, the second a
weakening of it, so that some verdicts are OK.

Seed 352351 (6 cases): while a comparison reading an event held in
discrete steps only, 18 disagreements (the comparison NOT OK where the
connective form was OK). With the event read as its value in the step: 0
disagreements in 115 cases (seeds 352352 to 352356), 1,380 verdict pairs.
With --boolean the port x is left out, so that the BDD engine marks the
steps itself rather than abstracting predicates: while its marking kept a
comparison reading an event to discrete steps, always (e = e) was NOT OK
there (seeds 370204 to 370213: 1 disagreement in 10 cases).

With --indexed the events also include an array of two events read at a
run-time index j: while a case over the array's elements was left unwalked
by the discretizer, always (ea[j] = FALSE) was NOT OK under always
(not ea[j]) (seeds 370540 to 370543: 28 disagreements in 4 cases).

Seeds 376541 to 376559 and 376601 to 376800 (release build), twice: 5
cases each, by seed modulo 4 plain, --boolean, --indexed and both, then 10
each with the rotation shifted by two: 0 disagreements in 3,285 cases.
Seed 376601 plain (5 cases) has one: case 1's connective form is BOUND OK
where its comparison form is OK, with the default engine, ic3 and bdd
(which falls back to the default). It is
the IC3 bound (-k, 10 by default): the two forms make different tableaux,
and with -k 20 both are OK; no answer is wrong. A third pass (8 each,
the rotation shifted by one; 376541 to 376559 and 376601 to 376707 before
it was stopped for time): 0 disagreements in 1,008 cases.

Seeds 376951 to 377100 (release build), twice: 5 cases each, by seed
modulo 4 plain, --boolean, --indexed and both, then 10 each with the
rotation shifted by two: 0 disagreements in 2,250 cases.

Seeds 377101 to 377250 (release build), twice: 5 cases each, by seed
modulo 4 plain, --boolean, --indexed and both, then (377101 to 377196
before it was stopped for time) 10 each with the rotation shifted by
one: 0 disagreements in 1,710 cases.

Seeds 377251 to 377400 (release build), twice: 5 cases each, by seed
modulo 4 plain, --boolean, --indexed and both, then 10 each with the
rotation shifted by one: 2 verdict pairs differ in 2,250 cases, both in
seed 377267 (--boolean --indexed, case 0, default engine and ic3): the
connective form is BOUND OK where the comparison form is OK. It is the IC3
bound, as for 376601 above: with -k 20 both are OK. From seed 377302 of
the second pass on the runs had the revision that switches BDD reordering
on in hybrid time.

Seeds 377401 to 377550 (release build), twice: 5 cases each, by seed
modulo 4 plain, --boolean, --indexed and both, then 10 each with the
rotation shifted by three: 10 verdict pairs differ in 2,250 cases, all in
seed 377547, case 4 (first pass --boolean --indexed: default engine and
ic3; second pass --indexed: default engine, ic3 and bdd), contracts c0
and c1 over "in the future (e = FALSE) and in the future (f = TRUE)": the
connective form is BOUND OK where the comparison form is OK. It is the
IC3 bound again: with -k 20 every engine says OK to both.

Seeds 377551 to 377600 (release build), three times: 5 cases each, by
seed modulo 4 plain, --boolean, --indexed and both, then 10 each with the
rotation shifted by one, then 5 each with it shifted by three: 0
disagreements in 1,000 cases.

Seeds 377601 to 377750 (release build), twice: 5 cases each, by seed
modulo 4 plain, --boolean, --indexed and both, then 10 each with the
rotation shifted by one: 0 disagreements in 2,250 cases.

Seeds 377751 to 377800 (release build), twice: 5 cases each, by seed
modulo 4 plain, --boolean, --indexed and both, then 10 each with the
rotation shifted by one: 0 disagreements in 750 cases.

Seeds 377801 to 377950 (release build), twice: 5 cases each, by seed
modulo 4 plain, --boolean, --indexed and both, then 10 each with the
rotation shifted by one: 0 disagreements in 2,250 cases. The runs from
seed 377874 of the second pass on had the revision that mends the
tightening's walks (fuzzcmd session 334827).

Seeds 377951 to 378100 (release build), three times: 5 cases each, by
seed modulo 4 plain, --boolean, --indexed and both, then 10 each with the
rotation shifted by one, then 8 each with it shifted by three; then every
fifth seed, 5 each by seed modulo 4, with the revision that lets the BDD
engine's hybrid runs pass through open intervals: 0 disagreements in
3,600 cases.

Seeds 385501 to 385530 (release build), after the BDD engine's hybrid runs
began to pass through open intervals, three times: 5 cases each, by seed
modulo 4 plain, --boolean, --indexed and both, then 10 each with the
rotation shifted by one, then 10 each with it shifted by three: 0
disagreements in 750 cases.

Seeds 378101 to 378250 (release build), three times: 5 cases each, by
seed modulo 4 plain, --boolean, --indexed and both, then 10 each with the
rotation shifted by one, then 8 each with it shifted by three: 0
disagreements in 3,450 cases.

Seeds 378251 to 378350 (release build), four times: 8 cases each, by seed
modulo 4 plain, --boolean, --indexed and both, then 24 each with the
rotation shifted by one, 16 each shifted by two and 8 each shifted by
three; then 2 each of the seeds ending in 5 (the first turn), 0 (the
third) and 3 and 8 (the fourth) on the sanitizer build: 10 verdict pairs
differ in 5,600 cases on the release build (80 on the sanitizer build
agree), all the IC3 bound again (with -k 20 every engine says OK to both
forms): seed 378257 (--indexed, case 18, default engine, ic3 and bdd,
contracts c0 and c1 over "in the future (f != TRUE) and in the future
ea[j]"), 378330 (--boolean --indexed, case 19, default engine and ic3, c0)
and 378273 (--boolean --indexed, case 4, default engine and ic3, c2), the
comparison form BOUND OK where the connective form is OK in the first and
last, the other way round in 378330.

Seeds 378451 to 378650 (release build): 5 cases each, by seed modulo 4
plain, --boolean, --indexed and both, then 10 each with the rotation
shifted by one; and the seeds ending in 5 on the sanitizer build, 5 each
by the first turn: 0 disagreements in 3,000 cases and 100 on the
sanitizer build, no sanitizer report.

Seeds 378651 to 378850 (release build): 5 cases each, by seed plus one
modulo 4 plain, --boolean, --indexed and both; and every fifth seed from
378655 to 378750 on the sanitizer build, 5 each by the same turn: 0
disagreements in 1,000 cases and 100 on the sanitizer build, no sanitizer
report.

Seeds 378851 to 379050 (release build): 5 cases each, by seed modulo 4
plain, --boolean, --indexed and both; and 378851 to 378870 and 378951 to
378954 on the sanitizer build, 5 each by the same turn: 0 disagreements in
1,000 cases and 120 on the sanitizer build, no sanitizer report.

Seeds 379051 to 379250 (release build): 5 cases each, by seed modulo 4
plain, --boolean, --indexed and both; and every tenth seed from 379055 to
379245 on the sanitizer build, 5 each by the same turn: 0 disagreements in
1,000 cases and 100 on the sanitizer build, no sanitizer report.

Seeds 379251 to 379450 (release build): 5 cases each, by seed modulo 4
plain, --boolean, --indexed and both; and every fifth seed from 379253 to
379448 on the sanitizer build, 5 each by the same turn: 0 disagreements in
1,000 cases and 200 on the sanitizer build, no sanitizer report.

Usage: event-cmp-diff.py TESK [--seed N] [--count N] [--keep DIR] [--boolean] [--indexed]

Seeds 379451 to 379490, 379531 to 379570 and 379611 to 379630 (release
build): 5 cases each, by seed modulo 4 plain, --boolean, --indexed and
both; and 379455, 379465, 379475 and 379485 on the sanitizer build, 5 each
by the same turn: 0 disagreements in 500 cases and 20 on the sanitizer
build, no sanitizer report.

Seeds 379651 to 379750 (release build): 5 cases each, by seed modulo 4
plain, --boolean, --indexed and both; and the seeds ending in 5 from
379655 to 379745 on the sanitizer build, 5 each by the same turn: 0
disagreements in 500 cases and 50 on the sanitizer build, no sanitizer
report.

Seeds 379851 to 379950 (release build), three times: 5 cases each, by seed
modulo 4 plain, --boolean, --indexed and both, then 10 each with the
rotation shifted by one, then 8 each with it shifted by two; and the seeds
ending in 5 on the sanitizer build, 5 each by the first turn: 0
disagreements in 2,300 cases on the release build and 50 on the sanitizer
build, no sanitizer report.

Seeds 379951 to 380050 (release build), three times: 5 cases each, by seed
modulo 4 plain, --boolean, --indexed and both, then 10 each with the
rotation shifted by one, then (379951 to 380013 before it was stopped for
time) 8 each with it shifted by two: 1 verdict pair differs in 2,004 cases,
case 7 of seed 380029 (--indexed, second pass): its connective form is
BOUND OK where the comparison form is OK, with the default engine, ic3 and
bdd (which falls back to the default). With -k 20 both are OK: the IC3
bound, as for 376601 above.

Seeds 380051 to 380200 (release build), twice: 5 cases each, by seed
modulo 4 plain, --boolean, --indexed and both, then 10 each with the
rotation shifted by three; and 380055, 380065, ..., 380145 on the
sanitizer build by the first turn: 0 disagreements in 2,250 cases on the
release build and 50 on the sanitizer build, no sanitizer report.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

parser = argparse.ArgumentParser()
parser.add_argument("tesk")
parser.add_argument("--seed", type=int, default=352352)
parser.add_argument("--count", type=int, default=20)
parser.add_argument("--keep")
parser.add_argument("--boolean", action="store_true")
parser.add_argument("--indexed", action="store_true")
args = parser.parse_args()
T, seed, count = os.path.abspath(args.tesk), args.seed, args.count
work = args.keep or tempfile.mkdtemp(prefix="event-cmp-")
rng = random.Random(seed)
EV = ["e", "f"] + (["ea[j]", "ea[1 - j]"] if args.indexed else [])
def atom():
    k = rng.randrange(9)
    if args.boolean and k in (6, 7): k = 8
    a, c = rng.choice(EV), rng.choice(EV + ["b"])
    if k == 0: return a, a
    if k == 1: return f"({a} = FALSE)", f"(!{a})"
    if k == 2: return f"({a} != TRUE)", f"(!{a})"
    if k == 3: return f"({a} = TRUE)", a
    if k == 4: return f"({a} = {c})", f"({a} <-> {c})"
    if k == 5: return f"({a} != {c})", f"!({a} <-> {c})"
    if k == 6: return "(x > 1)", "(x > 1)"
    if k == 7: return f"((({a} = {c}) ? x : 0) <= 1)", f"((({a} <-> {c}) ? x : 0) <= 1)"
    return "b", "b"
def form(d):
    if d == 0 or rng.random() < 0.3: return atom()
    k = rng.randrange(6)
    l = form(d - 1)
    if k == 0: return f"(not {l[0]})", f"(not {l[1]})"
    if k == 1: return f"(always {l[0]})", f"(always {l[1]})"
    if k == 2: return f"(in the future {l[0]})", f"(in the future {l[1]})"
    r = form(d - 1)
    op = ["and", "or", "implies"][k - 3]
    return f"({l[0]} {op} {r[0]})", f"({l[1]} {op} {r[1]})"
bad = 0
for i in range(count):
    sp = form(2)
    psi = sp[rng.randrange(2)]
    r = form(2)
    phis = [sp, (f"({sp[0]} or {r[0]})", f"({sp[1]} or {r[1]})"), form(3), form(3)]
    ports = ["    OUTPUT PORT e : event;", "    OUTPUT PORT f : event;", "    OUTPUT PORT b : boolean;"]
    ports += [] if args.boolean else ["    OUTPUT PORT x : continuous;"]
    ports += ["    OUTPUT PORT ea : array(2) of event;", "    OUTPUT PORT j : 0..1;"] if args.indexed else []
    lines = ["COMPONENT system", "  INTERFACE"] + ports
    for j, (p, q) in enumerate(phis):
        lines += [f"    CONTRACT c{j}", "      assume: TRUE;", f"      guarantee: {p};",
                  f"    CONTRACT d{j}", "      assume: TRUE;", f"      guarantee: {q};"]
    lines += ["  REFINEMENT", "    SUB s : Src;", "    CONNECTION e := s.e;", "    CONNECTION f := s.f;",
              "    CONNECTION b := s.b;"] + ([] if args.boolean else ["    CONNECTION x := s.x;"])
    lines += ["    CONNECTION ea[0] := s.ea[0];", "    CONNECTION ea[1] := s.ea[1];",
              "    CONNECTION j := s.j;"] if args.indexed else []
    for j in range(4):
        lines += [f"    CONTRACT c{j} REFINEDBY s.g;", f"    CONTRACT d{j} REFINEDBY s.g;"]
    lines += ["COMPONENT Src", "  INTERFACE"] + ports + ["    CONTRACT g", "      assume: TRUE;",
                                                    f"      guarantee: {psi};"]
    d = os.path.join(work, f"c{seed}_{i}"); os.makedirs(d, exist_ok=True)
    open(f"{d}/c.kyv", "w").write("\n".join(lines) + "\n")
    for eng in ["", " -a bmc", " -a ic3", " -a bdd"]:
        open(f"{d}/c.cmd", "w").write(f"set counter_examples 0\ntesk_check_refinement -i c.kyv{eng}\nquit\n")
        out = subprocess.run([T, "-quiet", "-source", "c.cmd"], cwd=d, capture_output=True, text=True, timeout=600)
        v = dict(re.findall(r'implementation of "(\w+)"\.\.\. \[([A-Z ]+)\]', out.stdout))
        for j in range(4):
            a, b = v.get(f"c{j}"), v.get(f"d{j}")
            if a != b or a is None:
                bad += 1
                print(f"case {i} eng{eng or ' default'} c{j}: {a} vs {b}: {phis[j][0]}", flush=True)
                if a is None or b is None:
                    # A run that stops without a verdict (a crash, a kill) says so.
                    print(f"  status {out.returncode}; stdout ends: {out.stdout[-300:]!r}")
                if out.stderr: print(out.stderr[:300])
    print("done", i, sorted(v.items()), flush=True)
print(f"{count} cases seed {seed}: {bad} disagreements")
if not args.keep:
    shutil.rmtree(work)
sys.exit(1 if bad else 0)
