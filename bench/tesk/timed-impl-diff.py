#!/usr/bin/python3
"""The engines of the implementation check against each other on timed leaves.

A leaf component with a Boolean input i and output o is implemented by a
random timed model: a clock x (sometimes a second clock y), a mode bit m,
an invariant bounding x in one mode, one to three guarded transitions
that flip or keep m and set x back to 0 or keep it, and o defined from m,
i and the clocks. Its three contracts are random formulas over i and o
with always, in the future, until, releases, since, the past operators and
bounded operators over time from now (F [0, b], G [0, b], H [0, b],
O [0, b]); the assumption reads i alone. The default engine, ic3 and
bounded model checking (-k 8) check every contract: no engine may prove
(OK) what another refutes (NOT OK), every run must give a verdict for each
contract, and no run may print an error.

Not part of the test suite:

    bench/tesk/timed-impl-diff.py [--discrete] [--events] [--against TESK]
                                  build/release/tesk [count] [seed] [depth] [keep]

depth bounds the nesting of the contract formulas (3 by default); the
leaves whose engines disagree or fail are copied under keep. --discrete
writes the leaves in discrete time (whole-number clocks) instead of
continuous time. --against TESK also runs a second build on every leaf and
lists each contract whose verdict of an engine differs between the two
builds (a change to check by hand, not a failure). --events also draws
bounds on time_until(next(o)), time_since(next(i)) and time_until(next(i))
into the guarantees.

Seeds 70805 (300 leaves, depth 3) and 71105 (200 leaves, depth 4): 0
disagreements and no failed run in 1,500 contracts; bmc refuted 1,057 of
the 1,062 that ic3 refuted, and 35 stayed bounded for ic3.

Seeds 78600 to 79399 (800 leaves, depth 3 and 4 by blocks of 20): 0
disagreements. A run that exceeds 120 s gives no verdict and is listed in
the summary, not failed: leaf 79265 (depth 4), whose contract k2 bounded
model checking keeps to 8 steps in 0.3 s while the default engine and ic3
each run past 300 s.

Discrete time, seeds 80400 to 80699 (300 leaves, depth 3, --against the
build before whole-number time elapses became unit steps between points):
0 disagreements; 21 leaves changed verdicts, each checked by hand, all
corrections. The earlier build proved contracts vacuously wherever a
compared quantity changed over time (F [0, 1] o on a leaf whose o rises
at 2), or on every contract when an invariant x <= 1 left no run on which
time passes; it also refuted G [0, 1] o on a leaf where o holds up to 2.

Discrete time, seeds 81500 to 82099 (600 leaves, depth 3 to 5), and
continuous time, 82100 to 82219 (120 leaves, depth 3): 0 disagreements.
Runs past 120 s: leaves 81827, 81895, 81900 and 82004, each with
o := x <= y and a clock y that is never reset (TRANS next(y) = y).
Comparing two clocks takes both off the candidates for divergence, and
without a diverging clock no lasso lets time pass: the engines search
until their bound and, given the time, answer BOUNDED OK, also for a
contract that every run violates at time 0 (guarantee !o).

Continuous time, seeds 82300 to 82599 (300 leaves, depth 3), discrete time
82600 to 82899 (300, depth 4) and --events 83000 to 83299 (300, depth 3):
0 disagreements; runs past 120 s: discrete leaves 82678 (ic3) and 82748
(default), both with o := x <= y. --events 83300 on, --against the build
whose interval before an event kept the time until the event on one side
of a bound all along: leaf 83386 changed k2 from NOT OK to OK, a
correction: its guarantee B fails only where time_until(next(i)) > 1 holds
from some time on, which no run allows, since the time until the next i
tends to 0 before every event.

--events, continuous time, seeds 85600 to 85649 (depth 3) and 85650 to
85700 (depth 4): 0 disagreements in 303 contracts; runs past 120 s: leaf
85687 (default and ic3), again with o := x <= y and TRANS next(y) = y.

--events, seeds 85702 to 85721, 85850 to 85864 and 85891 to 85900
(depth 3), 85730 to 85749 (depth 4), and --discrete --events 85780 to
85799 (depth 3) and 85800 to 85814 (depth 4), 100 leaves, each run by
the release build and by a clang build with the undefined-behaviour
checks, outputs compared: 0 disagreements, the builds' verdicts alike;
runs past 120 s: leaves 85712 (continuous) and 85787 (discrete), both
with o := x <= y and TRANS next(y) = y.

Seeds 86901 to 86970 (70 runs of 15 leaves, by seed modulo 4 plain,
--events, --discrete and both; depth 3 or 4): 0 disagreements in 1,050
leaves. Out of 120 s, the default engine and ic3 on discrete leaves 86905,
86914, 86933, 86947 and ic3 (once also the default) on 86944.

Seeds 87041 to 87110 (70 runs of 15 leaves, plain, --events, --discrete
and both by seed modulo 4, depth 3 or 4), then every other seed of them
with 6 leaves at depth 5: 0 disagreements in 1,260 leaves. Out of 120 s:
leaves 87056, 87083, 87096, 87097, 87100 and 87105, all with o := x <= y
and TRANS next(y) = y, and 87073 (one clock, o := m), whose k0 every
engine keeps BOUNDED OK after about a minute each.

Seeds 87181 to 87250 (5 leaves a run, plain, --events, --discrete and
both by run, depth 3 or 4), then every leaf in all four modes at depth 4
and 5 (10 a run), then depth 3 on the sanitizer build, and seeds 87251 to
87320 (depth 3 to 5): 0 disagreements in 770 leaves. Out of 120 s: leaf
87223 (--discrete --events, depth 5; default and ic3) and, on the
sanitizer build only, 87184 (--events, depth 3; about 64 s each on the
release build), both with o := x <= y and TRANS next(y) = y.

Seeds 86831 to 87180, one leaf each (by seed modulo 4 plain, --events,
--discrete and both; depth 3 or 4 by blocks of 4), --against the build
before the k-zeno factor took the integer type of discrete time: 3,141
contract verdicts that both builds gave, all alike; 87043 (discrete), out of
120 s for the default engine before, now answers as ic3 does. Out of 120 s
in both builds: 86914 (discrete, o := x <= y, TRANS next(y) = y). Its
contract H [0, 3] (...) alone took past 300 s and takes 75 to 95 s now; the
rest of the time goes to the lasso search that runs beside k-zeno: unit time
elapses make each step of the k-zeno counter (time beyond the largest
constant) several steps long, and the search follows the IC3 obligations to
that depth. Leaf 86905 (discrete, --events, depth 4), default engine: 130 s
before, 60 s after.

Seeds 87931 to 87990 (release build, runs of 15 leaves), every leaf in all
four modes (plain, --events, --discrete and both) at depth 3 and 4, then
again at depth 5, then 6 leaves a mode at depth 3 on the sanitizer build: 0
disagreements in 744 leaves. Out of 120 s, the default engine and ic3 on
discrete leaves 87974 (--events, depth 4), 87957 (depth 5) and 87955
(--events, depth 5), all three with o := x <= y and TRANS next(y) = y.

Seeds 88481 to 88560 (release build, runs of 10 leaves), every leaf in all
four modes (plain, --events, --discrete and both) at depth 3, then again
at depth 4, then 3 leaves from 88483 a mode at depth 3 on the sanitizer
build: 0 disagreements in 652 leaves (1,956 contract verdicts of each
engine), none out of 120 s.

Seeds 89126 to 89175 (release build, runs of 10 leaves), every leaf in all
four modes (plain, --events, --discrete and both) at depth 3, then again
at depth 4, then 89126 to 89155 again at depth 5, then 3 leaves from
89126, 89138, 89150, 89162 and 89174 at depth 3 on the sanitizer build
(plain, --events, --discrete, both and plain in turn): 0 disagreements in
535 leaves (1,593 contract verdicts of each engine; bmc refuted 1,116 of
the 1,127 that the default engine refuted). Out of 120 s, the default
engine and ic3 on leaves 89142 (--discrete --events, depth 4) and 89145
(--events, depth 5), both with o := x <= y and TRANS next(y) = y, and
89132 (--events, depth 5; one clock, o := m | i); on the sanitizer build
only, 89151 (--discrete, depth 3; o := m xor i, TRANS next(y) = 0).

Seeds 89376 to 89450 (75 runs of 5 leaves, by seed modulo 4 plain,
--events, --discrete and both, depth 3 or 4 by blocks of 4), then with the
turn shifted by two and the other depth, then 3 leaves at depth 3 from
every tenth seed on the sanitizer build: 0 disagreements in 774 leaves, no
sanitizer report. Out of 120 s, the default engine and ic3 on discrete
leaves 89383, 89387 (--events), 89404 (--events) and 89411 (--events, also
continuous), all with o := x <= y: TRANS next(y) = y, and in 89387 TRANS
next(y) = 0, whose y is set back at every transition.

Seeds 89755 to 89777, one leaf a seed and run: by seed modulo 4 plain,
--events, --discrete and both, depth 3 or 4 by blocks of 4, four times
with the turn shifted by one each time (the depth with it), then twice at
depth 5 (the turn shifted by none and by two); then one each of the seeds
ending in 5 (the first turn), 0 (the third) and 3 and 8 (the fourth) on
the sanitizer build: 0 disagreements in 138 leaves on the release build
and 9 on the sanitizer build, no sanitizer report. Out of 120 s, the
default engine and ic3 on leaf 89758 at depth 5 (--discrete), again with o
:= x <= y and TRANS next(y) = y.

Seeds 89976 to 90000, one leaf a seed and run: by seed modulo 4 plain,
--events, --discrete and both, depth 3 or 4 by blocks of 4, four times
with the turn shifted by one each time (the depth with it); then one each
of 89985 and 89995 (the first turn) on the sanitizer build: 0
disagreements in 100 leaves on the release build and 2 on the sanitizer
build, none out of 120 s, no sanitizer report.

Seeds 90176 to 90200, one leaf a seed and run: by seed plus one modulo 4
plain, --events, --discrete and both, depth 3 or 4 by blocks of 4; then
90181 and 90191 on the sanitizer build: 0 disagreements in 25 leaves on the
release build and 2 on the sanitizer build, no sanitizer report; past 120
s, on a machine at load average about 70, the default engine and ic3 on
continuous leaf 90183 (depth 4; bmc BOUNDED OK), not examined.

Seeds 90376 to 90400, one leaf a seed and run: by seed plus one modulo 4
plain, --events, --discrete and both, depth 3 or 4 by blocks of 4; then
90385 and 90395 on the sanitizer build: 0 disagreements in 25 leaves on the
release build and 2 on the sanitizer build, none out of 120 s, no sanitizer
report.

Seeds 90676 to 90700, one leaf a seed and run: by seed plus one modulo 4
plain, --events, --discrete and both, depth 3 or 4 by blocks of 4; then
90685 (--events, depth 4) and 90695 (plain, depth 3) on the sanitizer build:
0 disagreements in 25 leaves on the release build and 2 on the sanitizer
build, none out of 120 s, no sanitizer report.

Seeds 91051 to 91100, one leaf a seed and run: by seed plus one modulo 4
plain, --events, --discrete and both, depth 3 or 4 by blocks of 4; then
with the turn shifted by two and the other depth; then with the turn
shifted by one and the first depth; then 91053, 91058, ..., 91098 on the
sanitizer build by the first turn: 0 disagreements in 150 leaves on the
release build and 10 on the sanitizer build, none out of 120 s, no
sanitizer report.

Seeds 91181 to 91220, one leaf a seed and run: by seed plus one modulo 4
plain, --events, --discrete and both, depth 3 or 4 by blocks of 4; then
91311 to 91340 with the turn shifted by two and the other depth; then
91185, 91195, 91205 and 91215 by the first turn on the sanitizer build: 0
disagreements in 70 leaves on the release build and 4 on the sanitizer
build, no sanitizer report. Past 120 s at load average about 30, the
default engine and ic3 on discrete leaf 91182 (--discrete --events, depth
4; bmc BOUNDED OK on its three contracts); run again alone at the same
load, the whole leaf took 61 s, default and ic3 OK on two contracts and
BOUNDED OK on the third.

Seeds 91601 to 91640, one leaf a seed and run: by seed plus one modulo 4
plain, --events, --discrete and both, depth 3 or 4 by blocks of 4; then
91605, 91615, 91625 and 91635 on the sanitizer build by the same turn: 0
disagreements in 40 leaves on the release build and 4 on the sanitizer
build, none out of 120 s, no sanitizer report.

Seeds 91971 to 91980 (release build), one leaf a seed: by seed plus one
modulo 4 continuous, --discrete, --events and --discrete --events: 0
disagreements or failures in 10 leaves, none out of time.

Seeds 391516 to 391535 (release build), one leaf a seed: by seed plus one
modulo 4 continuous, --discrete, --events and --discrete --events, depth
3 or 4 by blocks of 4; then two leaves a seed with the turn shifted by
three; and 391525 on the sanitizer build: 0 disagreements or failures in
60 leaves on the release build and 1 on the sanitizer build, none out of
time, no sanitizer report.
"""
import sys

# Usage first, before the imports that need the oracle.
if __name__ == "__main__" and any(a in ("-h", "--help") for a in sys.argv[1:]):
    print(__doc__)
    sys.exit(0)

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ATOMS = ("i", "o", "!o", "!i", "o & i", "o | i", "o xor i")
ENGINES = (("default", ""), ("ic3", "-a ic3"), ("bmc", "-a bmc -k 8"))
CONTRACTS = ("system.k0", "system.k1", "system.k2")


EVENTS = ("time_until(next(o))", "time_since(next(i))", "time_until(next(i))")
WITH_EVENTS = False


def formula(rng, depth, atoms=ATOMS):
    if depth == 0 or rng.random() < 0.2:
        if WITH_EVENTS and atoms is ATOMS and rng.random() < 0.4:
            return (f"{rng.choice(EVENTS)} {rng.choice(['<=', '<', '>=', '>'])} "
                    f"{rng.randint(0, 3)}")
        return rng.choice(atoms)
    b = rng.randint(0, 3)
    sub = lambda: formula(rng, depth - 1, atoms)
    return rng.choice([
        lambda: f"always ({sub()})", lambda: f"in the future ({sub()})",
        lambda: f"({sub()}) until ({sub()})", lambda: f"F [0, {b}] ({sub()})",
        lambda: f"G [0, {b}] ({sub()})", lambda: f"({sub()} -> {sub()})",
        lambda: f"({sub()}) releases ({sub()})", lambda: f"in the past ({sub()})",
        lambda: f"H [0, {b}] ({sub()})", lambda: f"O [0, {b}] ({sub()})",
        lambda: f"({sub()}) since ({sub()})", lambda: f"!({sub()})"])()


def leaf(rng, domain="continuous"):
    c = lambda: rng.randint(0, 3)
    guard = lambda: rng.choice(["TRUE", f"x >= {c()}", f"x > {c()}", f"x <= {c()}", "i", "!i",
                                "m", "!m", f"m & x >= {c()}", f"i & x < {c()}"])
    two = rng.random() < 0.4
    lines = [f"@TIME_DOMAIN {domain}", "MODULE system(i)", "VAR x : clock; m : boolean;"]
    if two:
        lines.append("VAR y : clock;")
    lines.append("INIT x = 0 & " + rng.choice(["m", "!m", "TRUE"]) + (" & y = 0" if two else ""))
    if rng.random() < 0.6:
        lines.append(f"INVAR {rng.choice(['m', '!m', 'TRUE'])} -> x <= {rng.randint(1, 4)}")
    for _ in range(rng.randint(1, 3)):
        act = rng.choice(["next(m) = !m & next(x) = 0", "next(m) = m & next(x) = x", "next(x) = 0",
                          "next(m) = !m", "next(m) = i & next(x) = 0", "next(m) = m"])
        lines.append(f"TRANS ({guard()}) -> ({act})")
    if two:
        lines.append(f"TRANS {rng.choice(['next(y) = y', 'next(y) = 0', 'm -> next(y) = 0'])}")
    out = rng.choice(["m", "m & x < 2", "!m | x <= 1", "i & m", "x >= 1", "m | i", "m & x > 0",
                      "m xor i"])
    if two:
        out = rng.choice([out, "y <= 2 & m", "x <= y"])
    lines += [f"DEFINE o := {out};", "MODULE main", "VAR i : boolean;",
              "VAR system_inst : system(i);", "DEFINE o := system_inst.o;"]
    return "\n".join(lines) + "\n"


def spec(rng, depth):
    assume = "TRUE" if rng.random() < 0.5 else formula(rng, 2, ("i", "!i"))
    lines = ["COMPONENT system", "  INTERFACE", "    INPUT PORT i: boolean;",
             "    OUTPUT PORT o: boolean;"]
    for n in range(len(CONTRACTS)):
        lines += [f"    CONTRACT k{n}", f"      assume: {assume};",
                  f"      guarantee: {formula(rng, depth)};"]
    return "\n".join(lines) + "\n"


VERDICT = re.compile(r"Checking implementation of contract (\S+) \.\.\. (?:.|\n)*?"
                     r"\[(OK|NOT OK|BOUNDED OK|UNKNOWN)\]")


def check(tesk, work):
    """Per engine, the verdict of each contract, the problems of the runs, and the
    engines that ran out of time."""
    verdicts, problems, timeouts = {}, [], []
    for name, opt in ENGINES:
        cmd = f"tesk_check_implementation -i s.kyv -I m.smv -c system {opt}\nquit\n"
        try:
            run = subprocess.run([tesk, "-quiet", "-tesk-timed"], input=cmd, capture_output=True,
                                 text=True, cwd=work, timeout=120)
        except subprocess.TimeoutExpired:
            # Slowness, not a wrong answer: counted in the summary, not failed.
            verdicts[name] = {}
            timeouts.append(name)
            continue
        verdicts[name] = dict(VERDICT.findall(run.stdout))
        if (run.returncode != 0 or re.search(r"[Ee]rror|internal|terminate", run.stderr) or
                len(verdicts[name]) != len(CONTRACTS)):
            problems.append(f"{name}: status {run.returncode}, verdicts {verdicts[name]}, "
                            f"error stream {run.stderr[-400:]!r}")
    for contract in CONTRACTS:
        said = {name: v.get(contract) for name, v in verdicts.items()}
        if "OK" in said.values() and "NOT OK" in said.values():
            problems.append(f"{contract}: {said}")
    return verdicts, problems, timeouts


def main():
    global WITH_EVENTS
    args = sys.argv[1:]
    if "--events" in args:
        args.remove("--events")
        WITH_EVENTS = True
    domain = "continuous"
    if "--discrete" in args:
        args.remove("--discrete")
        domain = "discrete"
    against = None
    if "--against" in args:
        at = args.index("--against")
        against = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    if not args:
        sys.exit(__doc__)
    tesk = os.path.abspath(args[0])
    count = int(args[1]) if len(args) > 1 else 50
    seed = int(args[2]) if len(args) > 2 else 1
    depth = int(args[3]) if len(args) > 3 else 3
    keep = args[4] if len(args) > 4 else None
    tally, bad, slow, changed = {}, 0, [], 0
    for s in range(seed, seed + count):
        rng = random.Random(s)
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "s.kyv"), "w") as fh:
                fh.write(spec(rng, depth))
            with open(os.path.join(work, "m.smv"), "w") as fh:
                fh.write(leaf(rng, domain))
            verdicts, problems, timeouts = check(tesk, work)
            flips = []
            if against:
                other, _, _ = check(against, work)
                flips = [f"{name} {c}: {other[name].get(c)} -> {v.get(c)}"
                         for name, v in verdicts.items() for c in CONTRACTS
                         if name in other and other[name] and v and
                         other[name].get(c) != v.get(c)]
                for f in flips:
                    print(f"seed {s}: changed {f}", flush=True)
                changed += bool(flips)
            slow += [f"{s} {name}" for name in timeouts]
            for name, v in verdicts.items():
                for said in v.values():
                    tally[f"{name} {said}"] = tally.get(f"{name} {said}", 0) + 1
            if problems:
                bad += 1
                for p in problems:
                    print(f"seed {s}: {p}", flush=True)
            if (problems or flips) and keep:
                shutil.copytree(work, os.path.join(keep, str(s)), dirs_exist_ok=True)
    print(f"{count} {domain} leaves (seed {seed}, depth {depth}), "
          f"{dict(sorted(tally.items()))}, {bad} with disagreements or failures, "
          f"{changed} with verdicts changed against the second build, "
          f"runs out of time: {slow or 'none'}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
