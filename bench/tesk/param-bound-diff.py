#!/usr/bin/python3
"""Parametric time bounds against instantiation.

A chain of n delays between x and y (each output follows its input one
step later) refines a guarantee whose temporal operator has a bound named
by the parameter m: F [0, m], F [m, m], G [0, m], O [0, m] or U [0, m],
under random ranges of n and m. tesk_check_param_refinement prints the
region where the implementation holds; tesk_instantiate_parametric_arch and
tesk_check_refinement decide every configuration, each of which must lie
in that region exactly when its own check is OK (the region is read as a
Python expression).

Before the bound was valued in the obligation, a bound that named a
parameter was read as no bound at all: F [0, m] and O [0, m] were OK where
n > m fails (3 of 12 configurations each), F [m, m] ran for minutes and U
[0, m] was refused as nested too deeply. Seed 84440, 10 cases: after the
fix 0 disagreements, also with -a bmc -k 12.

Not part of the test suite:

    bench/tesk/param-bound-diff.py build/release/tesk [COUNT [SEED [arith] [sub] [ENGINE OPTIONS]]]

With "timed" (anywhere among the words after SEED) both checks read the
specification in timed time, each delay answering within a time bound
(F [0, 1], O [0, 1], G [1, +oo], ...) instead of one step later; with
"timed events" the bounds are also on time_until(next(y)) and
time_since(next(x)), m against each delay's 1.

With "arith" the bounds are also arithmetic over n and m (F [m - 1, m + 1],
x U [m, m + 1], O [0, 2 * m], TRUE S [0, m], F [0, m + n]), and never make
an empty or negative range under the drawn ranges. Seeds 86385 to 86387
(45 cases): while the instantiated model wrote such a bound as 1 + 1,
which the discrete type check refuses as a range, 11 cases disagreed (37
configurations refused where the parametric check decided them); with
the bound folded to its number, 0 disagreements there and in seeds 86386
and 86388 with -a bmc -k 12 (30 cases).

Seeds 86651 to 86710, twice: 10 cases each by seed modulo 4 plain,
arith, arith with -a bmc -k 12 and -a bmc -k 12; then 8 each with -a
ic3, arith -a ic3, arith -a bmc -k 20 and arith -a bmc -k 6: 0
disagreements in 1,080 cases.

With "sub" each delay has a parameter k, connected to m for the elements
that exist, and also guarantees always (inp -> F [0, k] outp), which its
other guarantee implies for m >= 1: the verdicts are those without it.
Before a bound was valued only under the values that create its element
(tests/regress/tesk/param_sub_time_bound), seed 87072 with arith (6
cases): 3 stopped, the bound of r[1] left naming r[1].k where n = 1.
After the fix, with sub (and arith on odd seeds, -a ic3 or -a bmc -k 12
on some): seeds 86831 to 86870 and 86951 to 87080, 8 or 10 cases each: 0
disagreements in 1,440 cases.

Without sub, seeds 86951 to 87010, 10 cases each by seed modulo 6 (plain,
arith, arith -a bmc -k 12, -a ic3, arith -a ic3, -a bmc -k 12), then 25
each by seed modulo 8 (adding arith -a bmc -k 20 and arith -a bmc -k 6),
then 4 each on every other seed on the sanitizer build: 0 disagreements
in 2,220 cases.

Seeds 87181 to 87250 (sub from 87216 on), by seed modulo 8 among the
eight option sets above: 25 cases each, then 40 each with the rotation
shifted by three, then 4 each on every ninth seed on the sanitizer build:
0 disagreements in 4,582 cases.

With "timed", seeds 87181 to 87250 (sub from 87216 on), the rotation
shifted by three, 15 cases each up to 87210 and 6 each after: 0
disagreements in 679 cases, and five time-outs. The first draft drew
F [m, m] and F [m - 1, m + 1], ranges timed time refuses ("Unsupported
bounded operator"), and read the checks that stopped on them as OK on
both sides (seeds 87181 to 87210 ran that draft); a check without
verdict is now told from OK, and F [m, +oo], G [m, +oo] and
U [m - 1, +oo] are drawn instead. Out of time (300 s), chains of up to
four delays: seeds 87184 (-a ic3), 87185 and 87209 (arith -a ic3, case
14 of 87209: F [0, (m + n)] under 2 <= n <= 4), 87229 (sub, case 0:
F [0, m] under 2 <= n <= 4) and 87248 (sub -a ic3, case 3: G [m, +oo]
under 2 <= n <= 4). With "timed events", 5 cases each, seeds 87181 to
87190 and (arith) 87191 to 87196 but 87194 and 87196, which were stopped
for time: 0 disagreements in 70 cases.

A bound open to +oo (F [m, +oo] y, also F [2, +oo] y) was decided by the
parametric check in discrete time, where the check of every
configuration refuses it as a timed operator; now refused alike
(tests/regress/tesk/param_time_range_infinite).

Seeds 87781 to 87870 (release build), the option set by seed modulo 8
among the eight above: 87781 to 87810 25 cases each, 87811 to 87830 with
sub (15 each), 87831 to 87855 timed (8 each) and 87856 to 87870 timed
events (5 each, arith on odd seeds, -a ic3 on every third); then 87781 to
87810 with sub (30 each) and 87811 to 87830 without (40 each), the
rotation shifted by three; then timed sub, 87831 to 87870, 5 each by seed
modulo 4 (plain, arith, -a ic3, arith -a bmc -k 12); then 4 each on every
ninth seed on the sanitizer build (plain, arith, sub, arith sub -a ic3,
-a bmc -k 12, timed, timed arith, timed events in turn): 0 disagreements
in 3,265 cases. No case ran out of its 300 s on the release build (the
longest seed, 87840 timed, took 938 s over its 8 cases); on the sanitizer
build, case 3 of seed 87844 (timed events: G [m, +oo] under 1 <= n <= 3
and 2 <= m <= 5).

Seeds 88141 to 88170 (release build), 25 cases each, the option set by
seed modulo 8 among the eight above, with sub from 88156 on; then 25 each
with the rotation shifted by three and sub up to 88155 instead, on the
revision that gives each instance of a type its own definition where the
types below it differ: 0 disagreements in 1,500 cases, none out of time.

Seeds 88331 to 88410 (release build), the option set by seed modulo 8
among the eight above: 88331 to 88355 25 cases each, 88356 to 88375 with
sub (20 each), 88376 to 88395 timed (8 each) and 88396 to 88410 timed
events (5 each, arith on odd seeds, -a ic3 on every third); then 88331 to
88355 with sub and 88356 to 88375 without (25 each), the rotation shifted
by three, and, cut short for time, timed sub on 88377 (arith), 88382 (-a
ic3) and 88388, and timed events on 88401, 88403 and 88410 (arith), 5
each; then 4 each on every tenth seed from 88334 on the sanitizer build
(plain, arith, sub, arith sub -a ic3, -a bmc -k 12, timed, timed arith,
timed events in turn): 0 disagreements in 2,447 cases, one out of its
300 s: case 2 of 88397 (timed events arith: F [0, m] under 2 <= n <= 4
and 2 <= m <= 4), the chain of up to four timed delays of 87229 again.

Seeds 88791 to 88820 (release build), 8 cases each by seed modulo 10
(plain, arith, sub, arith sub, timed, timed arith, timed events, arith
-a bmc -k 12, -a ic3, sub -a bmc -k 12): 240 cases agree, none out of
time.

Seeds 89021 to 89050 (release build), 6 cases each by seed modulo 10
(plain, arith, sub, arith sub, timed, timed arith, timed events, arith -a
bmc -k 12, -a ic3, sub -a bmc -k 12), then 20 each (6 in timed time) with
the rotation shifted by three, then 4 each on every fourth seed from 89022
on the sanitizer build (plain, arith, sub, arith sub -a ic3, -a bmc -k 12,
timed, timed arith, timed events in turn): 0 disagreements in the 680
cases decided; six out of their 300 s, all in timed time: case 2 of 89026
(timed events: F [0, m] under 2 <= n <= 4 and 2 <= m <= 4), case 0 of
89044 (G [m, +oo] under 2 <= n <= 4 and 2 <= m <= 3) and, in the second
round, case 1 of 89041 (F [0, m] under 2 <= n <= 3 and 2 <= m <= 5); on
the sanitizer build, case 0 of 89042 (F [0, m] under 1 <= n <= 2 and 2 <=
m <= 5) and cases 1 and 3 of 89050 (timed events: time_since(next(x)) <= m
under 1 <= n <= 3, H [0, m] under 2 <= n <= 4).

Seeds 89451 to 89475 (release build), 5 cases each (3 in timed time) by
seed modulo 10 (plain, arith, sub, arith sub, timed, timed arith, timed
events, arith -a bmc -k 12, -a ic3, sub -a bmc -k 12), then 20 each by
seed modulo 7 among the seven untimed sets, the rotation shifted by
three, then 4 each in timed time by seed plus one modulo 3 (timed, timed
arith, timed events; sub with the first two where half the seed, rounded
down, is odd) on 89451 to 89469, 89471 and 89473 (the rest stopped for
time), then 4 each of 89452 (sub), 89461 (arith) and 89468 (-a ic3), 3 of
89459 (sub -a bmc -k 12) and 2 of 89470 (timed) on the sanitizer build: 0
disagreements in the 709 cases decided; one out of its 300 s, case 2 of
89455 (timed arith: F [0, (m - 1)] under 2 <= n <= 4 and 2 <= m <= 5),
the chain of up to four timed delays of 87229 again.

Seeds 89623 to 89644 (release build), 6 cases each (3 in timed time) by
seed modulo 10 (plain, arith, sub, arith sub, arith -a bmc -k 12, -a ic3,
sub -a bmc -k 12, timed, timed arith, timed events), then 18 each (9
timed) with the rotation shifted by one, 12 (6) shifted by two and 6 (3)
shifted by three; then 2 each of the seeds ending in 5 (the first turn), 0
(the third) and 3 and 8 (the fourth) on the sanitizer build: 0
disagreements in the 795 cases drawn on the release build (three out of
their 300 s) and 18 on the sanitizer build. Out of time, the chain of up
to four timed delays of 87229 again: case 1 of 89628 (timed events: F [0,
m] under 2 <= n <= 4 and 1 <= m <= 4), case 4 of 89637 (timed events:
time_until(next(y)) <= m under 2 <= n <= 4 and 2 <= m <= 5) and case 1 of
89644 (timed: F [0, m] under 2 <= n <= 4 and 2 <= m <= 5).

Seeds 89826 to 89850 (release build), 6 cases each (3 in timed time) by
seed modulo 10 (plain, arith, sub, arith sub, arith -a bmc -k 12, -a ic3,
sub -a bmc -k 12, timed, timed arith, timed events), then 12 each (6)
with the rotation shifted by one; then 6 each of 89835 and 89845 (the
first turn) on the sanitizer build: 0 disagreements in the 368 cases
decided on the release build and 12 on the sanitizer build; one out of
its 300 s, case 4 of 89837 (timed arith, second pass: F [0, (m + n)]
under 2 <= n <= 4 and 2 <= m <= 4), the chain of up to four timed delays
of 87229 again.

Seeds 90026 to 90050 (release build), 6 cases each by seed plus one modulo
10 (the rotation of 89826 to 89850); then 6 each of 90031 and 90041 on the
sanitizer build: 0 disagreements in the 149 cases decided on the release
build and 12 on the sanitizer build; one out of its 300 s, case 0 of 90036
(timed: always (x -> F [0, m] y) under 2 <= n <= 4 and 1 <= m <= 4), the
chain of up to four timed delays of 87229 again.

Seeds 90226 to 90250 (release build), 6 cases each by seed plus one modulo
10 (plain, arith, timed, timed events, sub, arith sub, timed arith, -a bmc
-k 12, timed sub, arith timed events); then 6 each of 90235 and 90245 on the
sanitizer build: 0 disagreements in the 149 cases decided on the release
build and the 11 decided on the sanitizer build; out of its 300 s, case 5 of
90242 (timed events: always (x -> G [m, +oo] y) under 2 <= n <= 4 and 2 <= m
<= 5) on the release build and case 3 of 90235 (timed arith: F [0, m] under
2 <= n <= 3 and 1 <= m <= 3, decided on the release build) on the sanitizer
build, at load average 40 to 65: the chain of up to four timed delays of
87229 again.

Seeds 90526 to 90550 (release build), 6 cases each by seed plus one modulo
10 (plain, arith, timed, timed events, sub, arith sub, timed arith, -a bmc -k
12, timed sub, arith timed events); then 6 of 90535 (timed arith) on the
sanitizer build: 0 disagreements in the 144 cases of the other 24 seeds on
the release build and 6 on the sanitizer build; out of its 300 s, case 2
of 90527 (timed sub: always (x -> F [0, m] y) under 2 <= n <= 4 and 2 <= m
<= 5), which ended that seed's run, the chain of up to four timed delays of
87229 again.

Seeds 90921 to 90945 (release build), 6 cases each by seed plus one modulo
10 (plain, arith, timed, timed events, sub, arith sub, timed arith, -a bmc
-k 12, timed sub, arith timed events); then 6 each of 90925, 90935 and
90945 on the sanitizer build: 0 disagreements in 149 cases on the release
build and 17 on the sanitizer build, no sanitizer report; out of its 300 s
on both builds, case 1 of 90925 (timed arith: always (x -> F [0, m] y)
under 2 <= n <= 4 and 2 <= m <= 4), the chain of up to four timed delays of
87229 again.

Seeds 91271 to 91280 (release build), 6 cases each, timed on odd seeds and
arith on even ones; then 91275 on the sanitizer build: 60 cases agree on
the release build and 6 on the sanitizer build, no sanitizer report.

Seeds 91671 to 91680 (release build), 6 cases each by seed modulo 5
(timed, arith, timed events, timed arith, arith sub); then 91675 on the
sanitizer build: 57 cases agree on the release build and 5 on the
sanitizer build, no sanitizer report; out of their 300 s, three timed
cases of chains of delays again: case 2 of 91675 (timed: always (x -> G
[m, +oo] y) under 2 <= n <= 4 and 2 <= m <= 5, on both builds), case 3 of
91678 (timed arith, the same form) and case 2 of 91680 (timed: always (x
-> F [0, m] y) under 2 <= n <= 4 and 1 <= m <= 4).

Seeds 91759 to 91766 (release build), 5 cases each by seed modulo 5
(timed, arith, timed events, timed arith, arith sub); then 91761 on the
sanitizer build: 40 cases agree on the release build and 5 on the
sanitizer build, none out of time, no sanitizer report. The three timed
cases out of time above (91675 case 2, 91678 case 3, 91680 case 2) spend
it in the engine: in timed time each configuration is asked on its own,
and each question costs what the configuration's own instance costs (for
always (x -> G [m, +oo] y) under 2 <= n <= 4 and 2 <= m <= 5 the instances
take 8 s for n = 2, 22 s for n = 3 and 22 to 53 s for n = 4 at load
average 35; the parametric check of the 12, 299 s; of (2, 2) and (4, 2)
alone, 27.5 s against 6.0 and 24.7 s for each by itself), almost all of
it in the SMT IC3 engine's check of the liveness counterexamples.

Seeds 91801 to 91900 (release build), untimed only, 10 cases each by seed
modulo 7 (plain, arith, sub, arith sub, arith -a bmc -k 12, -a ic3, sub -a
bmc -k 12), after the outer iterative operators were expanded first and
the fresh index names numbered per model: 1,000 cases agree.

Seeds 91911 to 91920 (release build), 5 cases each by seed modulo 5 (timed,
arith, timed events, timed arith, arith sub): 50 cases agree on the release
build, none out of time (the slowest seed 288 s).

Seeds 91901 to 91950 (release build), 3 cases each by seed plus one modulo
10 (plain, arith, timed, timed events, sub, arith sub, timed arith, -a bmc
-k 12, timed sub, arith timed events), on the revision that decides a
contract guard naming its index per instance: 0 disagreements in the 149
cases decided; out of its 300 s, case 0 of 91905 (timed arith: always (x
-> F [0, (m + n)] y) under 2 <= n <= 4 and 1 <= m <= 3), the chain of up
to four timed delays of 87229 again.
"""
import itertools
import os
import random
import re
import subprocess
import sys
import tempfile

FORMS = [
    ("always (x -> F [0, m] y)", "always (inp -> X outp)"),
    ("always (x -> F [m, m] y)", "always (inp <-> X outp)"),
    ("always (x -> G [0, m] y)", "always (inp -> G outp)"),
    ("always (y -> O [0, m] x)", "always (outp -> Y inp)"),
    ("always (x -> (x U [0, m] y))", "always (inp -> X outp)"),
]

ARITH_FORMS = [
    ("always (x -> F [0, (m + n)] y)", "always (inp -> X outp)"),
    ("always (x -> F [(m - 1), (m + 1)] y)", "always (inp <-> X outp)"),
    ("always (y -> (TRUE S [0, m] x))", "always (outp -> Y inp)"),
    ("always (x -> (x U [m, (m + 1)] y))", "always (inp <-> X outp)"),
    ("always (H [0, m] y -> O [0, (2 * m)] x)", "always (outp <-> Y inp)"),
]


# With "timed" the checks read the specification in timed time, where a
# step takes no fixed time: each delay bounds its answer by time instead.
# Timed time takes the ranges [0, u] and [l, +oo) only, so none is [m, m].
TIMED_FORMS = [
    ("always (x -> F [0, m] y)", "always (inp -> F [0, 1] outp)"),
    ("always (y -> H [0, m] x)", "always (outp -> H [0, 1] inp)"),
    ("always (x -> G [0, m] y)", "always (inp -> G [0, 2] outp)"),
    ("always (y -> O [0, m] x)", "always (outp -> O [0, 1] inp)"),
    ("always (x -> (x U [0, m] y))", "always (inp -> (inp U [0, 1] outp))"),
    ("always (x -> G [m, +oo] y)", "always (inp -> G [1, +oo] outp)"),
    ("always (x -> F [m, +oo] y)", "always (inp -> F [0, 1] outp)"),
]

TIMED_ARITH_FORMS = [
    ("always (x -> F [0, (m + n)] y)", "always (inp -> F [0, 2] outp)"),
    ("always (x -> F [0, (m - 1)] y)", "always (inp -> F [0, 1] outp)"),
    ("always (y -> (TRUE S [0, m] x))", "always (outp -> O [0, 1] inp)"),
    ("always (H [0, m] y -> O [0, (2 * m)] x)", "always (outp -> O [0, 2] inp)"),
    ("always (x -> (x U [(m - 1), +oo] y))", "always (inp -> (inp U [0, 1] outp))"),
]

# With "timed events" also bounds on the time to the next event of y and
# since the last event of x, each delay bounding its own by 1.
TIMED_EVENT_FORMS = [
    ("always (x -> time_until(next(y)) <= m)", "always (inp -> time_until(next(outp)) <= 1)"),
    ("always (y -> time_since(next(x)) <= m)", "always (outp -> time_since(next(inp)) <= 1)"),
]

DOMAIN = "-tesk-discrete-time"


# Set by "sub": each delay has a parameter k, given m by a connection for
# the elements that exist, and guarantees an answer within k steps too.
SUB = False


def model(guarantee, sub_guarantee, assumption):
    sub_parameter = sub_connection = ""
    if SUB:
        sub_parameter = "\n    PARAMETER k : integer;\n    PARAMETER ASSUMPTIONS k >= 0 & k <= 5;"
        sub_connection = "\n    CONNECTION r[i].k := m for 0 <= i < n;"
        sub_guarantee = f"({sub_guarantee}) & always (inp -> F [0, k] outp)"
    return f"""COMPONENT system
  INTERFACE
    PARAMETER n : integer;
    PARAMETER m : integer;
    PARAMETER ASSUMPTIONS {assumption};
    INPUT PORT x : boolean;
    OUTPUT PORT y : boolean;
    CONTRACT pass
      assume: TRUE;
      guarantee: {guarantee};
  REFINEMENT
    SUB r : array (n) of Delay;{sub_connection}
    CONNECTION r[0].inp := x;
    CONNECTION r[i].inp := r[i - 1].outp for 1 <= i < n;
    CONNECTION y := r[n - 1].outp;
    CONTRACT pass REFINEDBY r[i].delay for 0 <= i < n;

COMPONENT Delay
  INTERFACE{sub_parameter}
    INPUT PORT inp : boolean;
    OUTPUT PORT outp : boolean;
    CONTRACT delay
      assume: TRUE;
      guarantee: {sub_guarantee};
"""


def run(tesk, work, script):
    with open(os.path.join(work, "run.cmd"), "w") as f:
        f.write(script + "\nquit\n")
    return subprocess.run([tesk, "-quiet", DOMAIN, "-source", "run.cmd"],
                          cwd=work, capture_output=True, text=True, timeout=300)


def holds(region, n, m):
    # With "sub" the region also bounds the delays' k, each of which is m:
    # every element's (a big_and over them) holds.
    while "big_and(" in region:
        at = region.index("big_and(")
        depth, end = 0, at + len("big_and")
        for end in range(end, len(region)):
            depth += {"(": 1, ")": -1}.get(region[end], 0)
            if depth == 0:
                break
        region = region[:at] + "TRUE" + region[end + 1:]
    region = re.sub(r"r\[\d+\]\.k", "m", region)
    text = re.sub(r"\bn\b", str(n), re.sub(r"\bm\b", str(m), region))
    text = text.replace("!=", " ne ").replace(">=", " ge ").replace("<=", " le ")
    text = text.replace("=", "==").replace(" ne ", "!=").replace(" ge ", ">=").replace(" le ", "<=")
    text = text.replace("&", " and ").replace("|", " or ").replace("!", " not ")
    text = text.replace("TRUE", "True").replace("FALSE", "False")
    return eval(text)


def implementation_word(text):
    part = text.split('implementation of "pass"')[1].split("environment")[0]
    found = re.findall(r"\[(NOT OK|BOUND OK|OK)[],]", part)
    return found[-1] if found else None


def one_case(tesk, rng, index, options, forms):
    guarantee, sub_guarantee = rng.choice(forms)
    n_lo = rng.randint(1, 2)
    n_hi = n_lo + rng.randint(0, 2)
    m_lo = rng.randint(1, 2)
    m_hi = m_lo + rng.randint(0, 3)
    assumption = f"n >= {n_lo} & n <= {n_hi} & m >= {m_lo} & m <= {m_hi}"
    try:
        return decide(tesk, index, options, guarantee, sub_guarantee, assumption,
                      n_lo, n_hi, m_lo, m_hi)
    except subprocess.TimeoutExpired as stop:
        # Out of time is listed, not taken for a disagreement; the draws
        # of the later cases do not depend on it.
        print(f"case {index}: {guarantee} under {assumption}: out of time "
              f"after {stop.timeout} s", flush=True)
        return None


def decide(tesk, index, options, guarantee, sub_guarantee, assumption, n_lo, n_hi, m_lo, m_hi):
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "p.kyv"), "w") as f:
            f.write(model(guarantee, sub_guarantee, assumption))
        checked = run(tesk, work, f"tesk_check_param_refinement -i p.kyv {options}")
        if 'implementation of "pass"' not in checked.stdout:
            print(f"case {index}: {guarantee} under {assumption}: no result\n{checked.stderr}")
            return False
        # A check that stops on an error prints no verdict: the parametric
        # check may refuse the whole range for a configuration it cannot
        # read, but then some configuration's own check must refuse too.
        word = implementation_word(checked.stdout)
        refused = []
        valid = re.search(r"\[OK with the following assumption '(.*)'\]", checked.stdout)
        agree = True
        for n, m in itertools.product(range(n_lo, n_hi + 1), range(m_lo, m_hi + 1)):
            inst = run(tesk, work, f'tesk_instantiate_parametric_arch -i p.kyv -p "n = {n}, '
                                   f'm = {m}" -o i.kyv\nreset\ntesk_check_refinement -i i.kyv '
                                   f'{options}')
            if 'implementation of "pass"' not in inst.stdout:
                print(f"case {index}: n = {n}, m = {m}: instance without result")
                agree = False
                continue
            instance_word = implementation_word(inst.stdout)
            if instance_word is None or word is None:
                if instance_word is None:
                    refused.append((n, m))
                if word is not None:
                    print(f"case {index}: {guarantee} n = {n}, m = {m}: parametric {word}, "
                          f"instance refused:\n{inst.stderr[-300:]}")
                    agree = False
                continue
            instance_ok = instance_word != "NOT OK"
            param_ok = word != "NOT OK" or (valid is not None and holds(valid.group(1), n, m))
            if instance_ok != param_ok:
                print(f"case {index}: {guarantee} n = {n}, m = {m}: parametric "
                      f"{'OK' if param_ok else 'NOT OK'}, instance "
                      f"{'OK' if instance_ok else 'NOT OK'}")
                agree = False
        if word is None and not refused:
            print(f"case {index}: {guarantee} under {assumption}: parametric check refused, "
                  f"every configuration decided:\n{checked.stderr[-300:]}")
            agree = False
        return agree


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    tesk = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    extra = sys.argv[4:]
    global DOMAIN
    timed = "timed" in extra
    if timed:
        extra.remove("timed")
        DOMAIN = "-tesk-timed"
    forms = TIMED_FORMS if timed else FORMS
    if timed and "events" in extra:
        extra.remove("events")
        forms = forms + TIMED_EVENT_FORMS
    if extra and extra[0] == "arith":
        forms = forms + (TIMED_ARITH_FORMS if timed else ARITH_FORMS)
        extra = extra[1:]
    global SUB
    if extra and extra[0] == "sub":
        SUB = True
        extra = extra[1:]
    options = " ".join(extra)
    rng = random.Random(seed)
    results = [one_case(tesk, rng, i, options, forms) for i in range(count)]
    slow = results.count(None)
    print(f"{results.count(True)}/{count} agree (seed {seed})" + (f", {slow} out of time" if slow else ""))
    return 0 if all(r is not False for r in results) else 1


if __name__ == "__main__":
    sys.exit(main())
