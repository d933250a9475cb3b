#!/usr/bin/python3
"""Environment and implementation regions of parametric refinements whose
refining contracts assume something, against the check of every
configuration.

Each case is an array r of n cells (a chain, or a fan on x or !x) and, now
and then, a cell e under a guard over n (or a Boolean parameter b) that
reads x or an element of r; the contracts of both cell types and of the
system are drawn from small lists (assumptions always inp, in the future
inp, ...; guarantees always outp, outp <-> !inp, ...), and r is refined
over its range written as 0 <= i < n or as 0 <= i <= n - 1; one case in
two adds a contract hop[j] over 0 <= j < n refined by r[j] alone.
tesk_check_param_refinement prints a region for each check; every
configuration is instantiated (tesk_instantiate_parametric_arch) and
checked (tesk_check_refinement), and must hold exactly where the region
says: the environment of r[i].c holds where every instance's does, the
environment of e.c where e exists and its own does, or where e does not
exist.

Not part of the test suite:

    bench/tesk/param-env-diff.py TESK SEED COUNT [--domain discrete|timed|hybrid]
                                 [--async] [--sub-param [--sub-depth 2]
                                 [--sub-bound]] [--keep DIR]

The domain is the time domain of both checks (discrete by default); with
--async the refinement is asynchronous. The specifications of the cases
that disagree are copied under DIR.

With --sub-param every case has the cell e, whose type has a parameter k
with an assumption k >= 0, 1 or 2 (and k <= 4), given by e.k := n - c (c
from 0 to 2) under e's guard: some values of n then give e a k its type
refuses, and their instantiation is refused. Such a value, and no other,
must be named by the check's warning, and it must lie in no printed region
(a plain OK prints none: it holds for the values not named); when every
value is refused the check finds no assignment. The region of the others
is read with e.k as n - c where e exists, and as any value Edge allows
where it does not. An instance without e leaves Edge out, and is checked
like every other. With --sub-depth 2 Edge allows every such k and passes
it to a subcomponent d of type Leaf, which has the assumption instead (and
Edge's contract, so that Edge's own refinement holds): the refused values
are the same, and the warning names 'e.d'.

Before the environment of a parametric refinement was judged as each
configuration judges it, three faults showed in small fixtures (now
tests/regress/tesk/param_env): a guarded element that the values do not
create failed its environment, the instances of a ranged element had to
fail all at once (and the others' range lost a written "<="), and an
indexed contract's environment was asked under its negated assumption.
After the fix, without indexed system contracts: discrete 85961 to 86010
(740 cases, from a first draft of this script), timed 86761 to 86790
(300), hybrid 86791 to 86810 (200), async 86011 to 86030 (300); with
them: discrete 86031 to 86060 and 86085 to 86110 (970), timed 86811 to
86840 and 86876 to 86900 (550), hybrid 86841 to 86860 and 86761 to 86780
(400), async 86061 to 86080 and 86111 to 86130 (600), async timed 86861
to 86870 (100); and 50 cases on the sanitizer build: 0 disagreements.
Seeds 86201 to 86340, 25 cases each, the domain by seed modulo 5
(discrete, timed, hybrid, async, async timed): 0 disagreements in 3,500
cases (43,811 verdicts).

Before a value that a subcomponent's parameter assumptions refuse was
named, the check dropped it without a word (tests/regress/tesk/
param_sub_assumption): with --sub-param, seed 86441 (10 cases), 7 cases
disagreed, each refused value unnamed and most inside a printed region.
After the fix, 10 cases a seed: without --sub-param discrete 86441 to
86470, timed 86471 to 86480, async 86481 to 86490, hybrid 86491 to 86500
(600 cases, 7437 verdicts); with it the same seeds and domains (600
cases, 3338 verdicts, 941 configurations without e not compared): 0
disagreements.

Before an instance left out the parametric types that its guards leave
unused (tests/regress/tesk/param_guard_unused), an instance without e kept
Edge with its parameter and did not compile again; with the instances
checked like the others, --sub-param seed 86501 (10 cases) gave 10 cases
that disagreed. After the fix, with --sub-param, 10 cases a seed on the
sanitizer build: discrete 86501 to 86515, timed 86516 to 86520, async
86521 to 86525, hybrid 86526 to 86530 (300 cases, 3198 verdicts, the 431
configurations without e among them): 0 disagreements.

Before the values that a type two levels down refuses were named
(tests/regress/tesk/param_sub_assumption_deep), the check named none of
them and printed regions that held them: with --sub-param --sub-depth 2,
discrete seed 86781 (10 cases), 5 cases disagreed. After the fix, 10 cases
a seed on the sanitizer build, the domain by seed modulo 5 (discrete,
timed, hybrid, async, async timed): --sub-depth 2 seeds 86781 to 86820
(400 cases, 6863 verdicts) and --sub-depth 1 seeds 86821 to 86830 (100
cases, 1274 verdicts): 0 disagreements.

Release build, seeds 86531 to 86590 (15 cases each, then 10 each) and,
with --sub-param, 86591 to 86650 (10 cases each, twice), the domain by
seed modulo 4 (discrete, timed, hybrid, async) and then modulo 5 (with
async timed); timed seeds 87161 to 87170 (15 each, async and
--sub-param mixed): 0 disagreements in 2,850 cases (34,740 verdicts).

With --sub-bound (discrete or timed time) Edge's assumption or guarantee
(and its Leaf's) also holds a bounded operator whose bound names k, as
F [0, (k + 2)]. Before such a bound was valued only under the values that
create e (tests/regress/tesk/param_sub_time_bound), the discrete check
stopped wherever e is absent, its bound left naming e.k: seed 87071 (5
cases), 4 cases stopped. After the fix, release build, 10 to 25 cases a
seed, the domain by seed modulo 4 (discrete, timed, async, async timed)
and depth 1 or 2 by blocks: seeds 86831 to 86950, and 86911 to 86950 on
the sanitizer build (4 each): 0 disagreements in 2,760 cases (39,754
verdicts).

Seeds 86831 to 86950 without --sub-bound (plain 86831 to 86870,
--sub-param 86871 to 86910, --sub-depth 2 86911 to 86950), 6 cases each
by seed modulo 4 (discrete, timed, hybrid, async), then 20 each by seed
modulo 5 (with async timed), then 4 each on every other seed on the
sanitizer build: 0 disagreements in 3,360 cases (45,924 verdicts).

Seeds 87681 to 87780 (release build), in blocks of 25: plain 87681 to
87705, --sub-param 87706 to 87730, --sub-param --sub-depth 2 87731 to
87755 and --sub-param --sub-bound 87756 to 87780 (--sub-depth 2 on odd
seeds), 20 cases each, the domain by seed modulo 5 (discrete, timed,
hybrid, async, async timed; under --sub-bound modulo 4, without hybrid);
then 25 each with the modes moved two blocks on (--sub-bound's depth 2 on
even seeds) and the domains shifted by two (by one under --sub-bound);
then every fourth seed, 4 cases, the four modes and five domains in turn,
on the sanitizer build: 0 disagreements in 4,600 cases (64,633 verdicts).

Seeds 88081 to 88140 (release build), in blocks of 15: plain 88081 to
88095, --sub-param 88096 to 88110, --sub-param --sub-depth 2 88111 to
88125 and --sub-param --sub-bound 88126 to 88140 (--sub-depth 2 on odd
seeds), 20 cases each, the domain by seed modulo 5 (discrete, timed,
hybrid, async, async timed; under --sub-bound modulo 4, without hybrid);
then 25 each with the modes moved two blocks on (--sub-bound's depth 2 on
even seeds) and the domains shifted by two (by one under --sub-bound), on
the revision that gives each instance of a type its own definition where
the types below it differ: 0 disagreements in 2,700 cases (37,820
verdicts), none out of time.

Seeds 88231 to 88330 (release build), in blocks of 25: plain 88231 to
88255, --sub-param 88256 to 88280, --sub-param --sub-depth 2 88281 to
88305 and --sub-param --sub-bound 88306 to 88330 (--sub-depth 2 on odd
seeds), 25 cases each, the domain by seed modulo 5 (discrete, timed,
hybrid, async, async timed; under --sub-bound modulo 4, without hybrid);
then 25 each with the modes moved two blocks on (--sub-bound's depth 2 on
even seeds) and the domains shifted by two (by one under --sub-bound);
then every tenth seed from 88233, 4 cases, on the sanitizer build
(discrete plain, timed --sub-param, hybrid --sub-param --sub-depth 2,
async --sub-param --sub-bound, async timed --sub-param --sub-bound
--sub-depth 2 in turn): 0
disagreements in 5,040 cases (70,741 verdicts), none out of time.

Seeds 88731 to 88790 (release build), 12 cases each: --sub-param
--sub-depth 2 88731 to 88760 (with --sub-bound on odd seeds but in
hybrid time), --sub-param 88761 to 88775, plain 88776 to 88790, the
domain by seed modulo 5 (discrete, timed, hybrid, async, async timed),
over the revisions that name the values refused below when none above
covers them: 0 disagreements in 720 cases (10,319 verdicts); the blocks
88731 to 88740 and 88761 to 88775 again on the last of them (300 cases,
3,967 verdicts) and 4 cases each of 88741, 88751, 88761, 88771 and 88781
on the sanitizer build (discrete depth 2 with --sub-bound, timed depth
2, hybrid --sub-param, async --sub-param, async timed plain; 20 cases,
283 verdicts): 0 disagreements.

Seeds 88961 to 88990 (release build), 10 cases each, --sub-param with
--sub-depth 2 to 88980 and 1 from 88981, the domain by seed modulo 5
(discrete, timed, hybrid, async, async timed), on the revision that names
the values refused below a subcomponent without parameters of its own
(tests/regress/tesk/param_check_refused_deep; Edge, its k given, is one):
0 disagreements in 300 cases (4,409 verdicts); 4 cases each of 88961
(timed) and 88965 (discrete) on the sanitizer build, depth 2: 0
disagreements (111 verdicts).

Seeds 88961 to 89020 (release build), in blocks of 15: plain 88961 to
88975, --sub-param 88976 to 88990, --sub-param --sub-depth 2 88991 to
89005 and --sub-param --sub-bound 89006 to 89020 (--sub-depth 2 on odd
seeds), 8 cases each, the domain by seed modulo 5 (discrete, timed,
hybrid, async, async timed; under --sub-bound modulo 4, without hybrid);
then 25 each with the modes moved two blocks on (--sub-bound's depth 2 on
even seeds) and the domains shifted by two (by one under --sub-bound);
then 4 cases each of 88963, 88973, 88983, 88993, 89003 and 89013 on the
sanitizer build (discrete plain, timed --sub-param, hybrid --sub-param
--sub-depth 2, async --sub-param --sub-bound, async timed --sub-param
--sub-bound --sub-depth 2, discrete plain): 0 disagreements in 2,004 cases
(27,448 verdicts), none out of time.

Seeds 89501 to 89525 (release build), in blocks: plain 89501 to 89506,
--sub-param 89507 to 89512, --sub-param --sub-depth 2 89513 to 89518 and
--sub-param --sub-bound 89519 to 89525 (--sub-depth 2 on odd seeds), 8
cases each, the domain by seed modulo 5 (discrete, timed, hybrid, async,
async timed; under --sub-bound modulo 4, without hybrid); then 25 each
with the modes moved two blocks on (--sub-bound's depth 2 on even seeds)
and the domains shifted by two (by one under --sub-bound); then 20 each
with the modes moved one block on (--sub-bound's depth 2 on odd seeds)
and the domains shifted by four (by two under --sub-bound); then 4 cases
each of 89503 (discrete plain), 89509 (timed --sub-param), 89515 (hybrid
--sub-param --sub-depth 2), 89521 (async --sub-param --sub-bound
--sub-depth 2), 89524 (async timed --sub-param --sub-bound) and 89506
(async timed plain) on the sanitizer build: 0 disagreements in 1,349
cases (18,744 verdicts), none out of time.

Seeds 89645 to 89666 (release build), 8 cases each, the mode by seed
divided by 5 modulo 4 (plain, --sub-param, --sub-param --sub-depth 2,
--sub-param --sub-bound) and the domain by seed modulo 5 (discrete, timed,
hybrid, async, async timed; discrete for hybrid under --sub-bound), then
24 each with both turns shifted by one, 16 each shifted by two and 8 each
shifted by three; then 3 each of the seeds ending in 5 (the first turn), 0
(the third) and 3 and 8 (the fourth) on the sanitizer build: 0
disagreements in 1,232 cases on the release build and 27 on the sanitizer
build, none out of time.

Seeds 89851 to 89875 (release build), 8 cases each, the mode by seed
divided by 5 modulo 4 (plain, --sub-param, --sub-param --sub-depth 2,
--sub-param --sub-bound) and the domain by seed modulo 5 (discrete, timed,
hybrid, async, async timed; discrete for hybrid under --sub-bound), then
16 each with both turns shifted by one; then 8 each of the seeds ending in
5 (the first turn) on the sanitizer build: 0 disagreements in 600 cases on
the release build and 24 on the sanitizer build, none out of time.

Seeds 90051 to 90075 (release build), 8 cases each, the mode by seed
divided by 5 modulo 4 and the domain by seed modulo 5 (the turns of 89851
to 89875); then 8 each of 90051, 90061 and 90071 on the sanitizer build: 0
disagreements in 200 cases (2,677 verdicts) on the release build and 24 on
the sanitizer build, none out of time.

Seeds 90251 to 90275 (release build), 8 cases each, the domain by seed
modulo 5 (discrete, timed, hybrid, discrete, timed) and the mode by seed
divided by 5 modulo 4 (plain, --async, --sub-param, --sub-param --sub-depth
2 --sub-bound); seed 90257 drew hybrid time with --sub-bound, which this
harness leaves to discrete and timed time (the parametric check refuses the
timed bounds in hybrid time), and ran again in timed time; then 8 each of
90255, 90265 and 90275 on the sanitizer build: 0 disagreements in 200 cases
(2,705 verdicts) on the release build and 24 on the sanitizer build, none
out of time.

Seeds 90551 to 90575 (release build), 8 cases each, the domain by seed
modulo 5 (discrete, timed, hybrid, discrete, timed) and the mode by seed
divided by 5 modulo 4 (plain, --async, --sub-param, --sub-param --sub-depth
2 --sub-bound), hybrid time with --sub-bound run in timed time; then 8 of
90565 (discrete, --sub-param) on the sanitizer build: 0 disagreements in
200 cases (2,647 verdicts) on the release build and 8 on the sanitizer
build, none out of time.

Seeds 90946 to 90970 (release build), 8 cases each, the domain by seed
modulo 5 (discrete, timed, hybrid, discrete, timed) and the mode by seed
divided by 5 modulo 4 (plain, --async, --sub-param, --sub-param --sub-depth
2 --sub-bound), hybrid time with --sub-bound run in timed time; then 8 each
of 90955 and 90965 on the sanitizer build: 0 disagreements in 200 cases
(2,863 verdicts) on the release build and 16 (252 verdicts) on the
sanitizer build, none out of time, no sanitizer report.

Seeds 91261 to 91270 (release build), 6 cases each, the domain by seed
modulo 3 (discrete, timed, hybrid), --sub-param on odd seeds; then 91265 on
the sanitizer build: 0 disagreements in 60 cases on the release build and 6
on the sanitizer build, no sanitizer report.

Seeds 91681 to 91700 (release build), 6 cases each, by seed modulo 6
discrete --async, timed --sub-param, hybrid --async, discrete --sub-param
--sub-depth 2 --sub-bound, timed --async and hybrid --sub-param; then 91685
and 91695 on the sanitizer build: 0 disagreements in 120 cases (1,566
verdicts) on the release build and 12 (168 verdicts) on the sanitizer
build, none out of time, no sanitizer report.

Seeds 91767 to 91778 (release build), 6 cases each, by seed modulo 6
discrete --async, timed --sub-param, hybrid --async, discrete --sub-param
--sub-depth 2 --sub-bound, timed --async and hybrid --sub-param; then 91771
on the sanitizer build: 0 disagreements in 72 cases (959 verdicts) on the
release build and 6 (92 verdicts) on the sanitizer build, none out of
time, no sanitizer report.

Seeds 91933 to 91944 (release build), 6 cases each, by seed modulo 6
discrete --async, timed --sub-param, hybrid --async, discrete --sub-param
--sub-depth 2 --sub-bound, timed --async and hybrid --sub-param: 0
disagreements in 72 cases (966 verdicts) on the release build, none out of
time.

Seeds 92436 to 92470 (release build), 6 cases each, by seed modulo 6
discrete --async, timed --sub-param, hybrid --async, discrete --sub-param
--sub-depth 2 --sub-bound, timed --async and hybrid --sub-param, then 12
each with the rotation shifted by three; then 6 of 92445 on the sanitizer
build: 0 disagreements in 630 cases (8,467 verdicts) on the release build
and 6 (141 verdicts) on the sanitizer build, none out of time, no
sanitizer report.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ASSUMES = ["TRUE", "always inp", "always !inp", "in the future inp", "(inp) until (!inp)"]
# Bounded operators over time from now, which hybrid time does not read.
TIMED_ASSUME = "always (inp -> F [0, 2] !inp)"
GUARANTEES = ["always outp", "always !outp", "always (outp <-> !inp)",
              "always (outp <-> inp)", "TRUE"]
SYSTEM_ASSUMES = ["TRUE", "always x", "always !x", "in the future x"]
SYSTEM_GUARANTEES = ["TRUE", "always (y <-> x)", "always (y <-> !x)", "always y",
                     "in the future y"]


# With --sub-bound, a bounded operator whose bound names Edge's k, added
# to Edge's assumption or guarantee; k + 2 stays at 0 or more for every k
# Edge allows.
SUB_BOUNDS = [("assume", "always (inp -> F [0, (k + 2)] !inp)"),
              ("guarantee", "always (inp -> F [0, (k + 2)] outp)"),
              ("guarantee", "always (outp -> O [0, (k + 2)] inp)"),
              ("assume", "always (inp -> G [0, (k + 2)] inp)")]


def specification(rng, asynchronous, hybrid, sub_param=False, depth=1, sub_bound=False):
    """The text, the largest n, whether b is a parameter, and with
    sub_param the guard of e, the c of e.k := n - c and the least k (in
    Edge at depth 1, in the Leaf under it at depth 2)."""
    hi = rng.randint(2, 3)
    k = rng.randint(1, hi)
    boolean = rng.random() < 0.4
    guard = rng.choice([f"n = {k}", f"n >= {k}", f"n != {k}"] + (["b", "!b"] if boolean else []))
    extra = sub_param or rng.random() < 0.6
    written = rng.choice(["0 <= i < n", "0 <= i <= n - 1"])
    fan = rng.choice(["x", "!x"])
    chain = rng.random() < 0.6
    # e.k := n - minus, which Edge's assumption k >= least refuses for
    # some n now and then; drawn only then, so that the other cases of a
    # seed stay those drawn before.
    minus = rng.randint(0, 2) if sub_param else 0
    least = rng.randint(0, 2) if sub_param else 0
    lines = ["COMPONENT system", "  INTERFACE"]
    if boolean:
        lines.append("    PARAMETER b : boolean;")
    lines += ["    PARAMETER n : integer;",
              f"    PARAMETER ASSUMPTIONS n >= 1 & n <= {hi};",
              "    INPUT PORT x : boolean;",
              "    OUTPUT PORT y : boolean;",
              "    OUTPUT PORT z : boolean;",
              "    CONTRACT pass",
              f"      assume: {rng.choice(SYSTEM_ASSUMES)};",
              f"      guarantee: {rng.choice(SYSTEM_GUARANTEES)};"]
    indexed = rng.random() < 0.5
    if indexed:
        lines += ["    CONTRACT hop[j] (forall j, 0 <= j < n)",
                  f"      assume: {rng.choice(SYSTEM_ASSUMES)};",
                  f"      guarantee: {rng.choice(SYSTEM_GUARANTEES)};"]
    lines += ["  ASYNC REFINEMENT" if asynchronous else "  REFINEMENT",
              "    SUB r : array (n) of Cell;"]
    if extra:
        lines.append(f"    SUB e : Edge if ({guard});")
    lines.append("    CONNECTION r[0].inp := x;")
    lines.append("    CONNECTION r[i].inp := " + ("r[i - 1].outp" if chain else fan) +
                 " for 1 <= i < n;")
    lines.append("    CONNECTION y := r[n - 1].outp;")
    refiners = [f"r[i].c (for {written})"]
    if extra:
        source = rng.choice(["x", "r[n - 1].outp", "r[0].outp"])
        if sub_param:
            lines.append(f"    CONNECTION e.k := n - {minus} if ({guard});")
        lines += [f"    CONNECTION e.inp := {source} if ({guard});",
                  f"    CONNECTION z := e.outp if ({guard});",
                  f"    CONNECTION z := x if (!({guard}));"]
        refiners.append(f"e.c if ({guard})")
    else:
        lines.append("    CONNECTION z := x;")
    lines.append(f"    CONTRACT pass REFINEDBY {', '.join(refiners)};")
    if indexed:
        lines.append("    CONTRACT hop[j] (forall j, 0 <= j < n) REFINEDBY r[j].c;")
    assumes = ASSUMES if hybrid else ASSUMES + [TIMED_ASSUME]
    deep = sub_param and depth == 2
    for name in ("Cell", "Edge"):
        lines += ["", f"COMPONENT {name}", "  INTERFACE"]
        if sub_param and name == "Edge":
            # Two levels down, Edge allows every n - c and its Leaf refuses.
            lowest = -2 if deep else least
            lines += ["    PARAMETER k : integer;",
                      f"    PARAMETER ASSUMPTIONS k >= {lowest} & k <= {SUB_GREATEST};"]
        contract = [f"      assume: {rng.choice(assumes)};",
                    f"      guarantee: {rng.choice(GUARANTEES)};"]
        if sub_bound and sub_param and name == "Edge":
            where, bounded = rng.choice(SUB_BOUNDS)
            at = 0 if where == "assume" else 1
            contract[at] = contract[at].replace(": ", f": ({bounded}) & (", 1)[:-1] + ");"
        lines += ["    INPUT PORT inp : boolean;",
                  "    OUTPUT PORT outp : boolean;",
                  "    CONTRACT c"] + contract
        if deep and name == "Edge":
            # The Leaf's contract is Edge's: Edge's refinement holds.
            lines += ["  REFINEMENT",
                      "    SUB d : Leaf;",
                      "    CONNECTION d.k := k;",
                      "    CONNECTION d.inp := inp;",
                      "    CONNECTION outp := d.outp;",
                      "    CONTRACT c REFINEDBY d.c;",
                      "",
                      "COMPONENT Leaf",
                      "  INTERFACE",
                      "    PARAMETER k : integer;",
                      f"    PARAMETER ASSUMPTIONS k >= {least} & k <= {SUB_GREATEST};",
                      "    INPUT PORT inp : boolean;",
                      "    OUTPUT PORT outp : boolean;",
                      "    CONTRACT c"] + contract
    return "\n".join(lines) + "\n", hi, boolean, (guard, minus, least)


SUB_GREATEST = 4

DOMAINS = {"discrete": ["-tesk-discrete-time"], "timed": ["-tesk-timed"], "hybrid": []}


def run(tesk, domain, work, command):
    r = subprocess.run([tesk, "-quiet"] + DOMAINS[domain],
                       input=f"set bmc_length 20\nset counter_examples 0\n{command}\nquit\n",
                       capture_output=True, text=True, cwd=work, timeout=300)
    return r.stdout + r.stderr


def python_region(text):
    """A printed region (comparisons, &, |, !, TRUE, FALSE) as Python."""
    expr = re.sub(r"!(?!=)", " not ", text.replace("e.k", "ek"))
    expr = re.sub(r"(?<![<>!=])=(?!=)", "==", expr)
    return expr.replace("&", " and ").replace("|", " or ")


CHECK = re.compile(r'Checking "CONTRACT (\w+)|Checking the correct (implementation|environment) '
                   r'of "([^"]+)"\.\.\. *\n?\[(OK|NOT OK|BOUND OK|UNKNOWN)\]')


def checks(out):
    """(contract, kind, element without its indices), verdict, text after it."""
    contract = None
    for m in CHECK.finditer(out):
        if m.group(1):
            contract = m.group(1)
            continue
        element = re.sub(r"\[[^\]]*\]", "", m.group(3))
        yield (contract, m.group(2), element), m.group(4), out[m.end():]


def regions(out):
    """Check -> region where it holds, as Python."""
    found = {}
    for key, verdict, rest in checks(out):
        if verdict in ("OK", "BOUND OK"):
            found[key] = "True"
        elif verdict == "NOT OK":
            valid = re.match(r"\s*\[OK with the following assumption '(.*?)'\]", rest)
            found[key] = python_region(valid.group(1)) if valid else "False"
    return found


def failing_regions(out):
    """Check -> region where it fails, as Python."""
    found = {}
    for key, verdict, rest in checks(out):
        failing = re.match(r"\s*\[OK with the following assumption '.*?'\]\s*"
                           r"\[NOT OK with the following assumption '(.*?)'\]", rest)
        found[key] = python_region(failing.group(1)) if failing else "False"
    return found


def left_out(out):
    """The regions the check names as left out, as Python."""
    return [python_region(m.group(1)) for m in
            re.finditer(r"Warning: for the parameter values '(.*?)', which the parameter "
                        r"assumptions of component 'system' allow, subcomponent 'e(\.d)?' "
                        r"breaks", out)]


def holds(region, n, b, guard_holds, minus, least):
    """Whether the region holds at n and b: e.k is n - minus where e exists,
    and any value Edge allows where it does not."""
    values = [n - minus] if guard_holds else range(least, SUB_GREATEST + 1)
    return any(eval(region, {"TRUE": True, "FALSE": False}, {"n": n, "b": b, "ek": k})
               for k in values)


def instance_verdicts(out):
    """Check -> whether every instance of it holds."""
    found = {}
    for key, verdict, _ in checks(out):
        found[key] = found.get(key, True) and verdict in ("OK", "BOUND OK")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("seed", type=int)
    parser.add_argument("count", type=int)
    parser.add_argument("--domain", default="discrete", choices=sorted(DOMAINS))
    parser.add_argument("--async", dest="asynchronous", action="store_true")
    parser.add_argument("--sub-param", action="store_true")
    parser.add_argument("--sub-depth", type=int, default=1, choices=(1, 2))
    parser.add_argument("--sub-bound", action="store_true")
    parser.add_argument("--keep")
    args = parser.parse_args()
    tesk = os.path.abspath(args.tesk)
    rng = random.Random(args.seed)
    bad = compared = 0
    for case in range(args.count):
        text, hi, boolean, (guard, minus, least) = specification(
            rng, args.asynchronous, args.domain == "hybrid", args.sub_param, args.sub_depth,
            args.sub_bound)
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "p.kyv"), "w") as fh:
                fh.write(text)
            out = run(tesk, args.domain, work, "tesk_check_param_refinement -i p.kyv")
            problems = []
            # Every value refused: the check has nothing to check.
            none = args.sub_param and "unable to find assignments" in out
            if not none and re.search(r"[Ee]rror|internal", out):
                problems.append(f"parametric check: {out[-300:]!r}")
            said = regions(out)
            failing = failing_regions(out)
            named = left_out(out)
            for n in range(1, hi + 1):
                for b in ((False, True) if boolean else (None,)):
                    values = f"n = {n}" + ("" if b is None else f", b = {str(b).upper()}")
                    guard_holds = bool(eval(python_region(guard), {}, {"n": n, "b": b}))
                    made = run(tesk, args.domain, work,
                               f'tesk_instantiate_parametric_arch -i p.kyv -p "{values}" -o i.kyv')
                    if args.sub_param and "does not respect parameter assumption" in made:
                        # Refused: named as left out, in neither region.
                        compared += 1
                        if not guard_holds or n - minus >= least:
                            problems.append(f"{values}: refused, e.k = {n - minus} allowed")
                        if not any(holds(r, n, b, True, minus, least) for r in named):
                            problems.append(f"{values}: refused, not named as left out")
                        # A plain OK prints no region: it holds for the
                        # values not named.
                        for key in said:
                            if ((said[key] != "True" and holds(said[key], n, b, True, minus, least))
                                    or holds(failing[key], n, b, True, minus, least)):
                                problems.append(f"{values}: refused, in a region of {key}")
                        continue
                    if any(holds(r, n, b, True, minus, least) for r in named):
                        compared += 1
                        problems.append(f"{values}: named as left out, instantiated")
                    if none:
                        compared += 1
                        problems.append(f"{values}: instantiated, the check found no assignment")
                        continue
                    checked = run(tesk, args.domain, work, "tesk_check_refinement -i i.kyv")
                    if re.search(r"[Ee]rror|internal", checked):
                        compared += 1
                        problems.append(f"{values}: the instance does not check: "
                                        f"{checked[-300:]!r}")
                        continue
                    got = instance_verdicts(checked)
                    for key, region in said.items():
                        want = holds(region, n, b, guard_holds, minus, least)
                        compared += 1
                        # A check the configuration does not have holds.
                        if want != got.get(key, True):
                            problems.append(f"{values}: {key[0]}, {key[1]} of {key[2]}: region "
                                            f"{want}, configuration {got.get(key, True)}")
            if problems:
                bad += 1
                print(f"case {case}: " + "; ".join(problems), flush=True)
                if args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    shutil.copy(os.path.join(work, "p.kyv"),
                                os.path.join(args.keep, f"{args.seed}-{case}.kyv"))
    print(f"seed {args.seed}: {args.count} cases, {compared} verdicts compared, "
          f"{bad} with disagreements")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
