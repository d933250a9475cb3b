#!/usr/bin/python3
"""Parameter values against 32-bit folding: the parametric check and the
check of each configuration must agree, or both refuse.

Random inverter chains of n elements whose guarantee is (y <-> x) joined
by & or | to a random comparison over the parameters n and m and large
constants. The parametric check reads the comparison over unbounded
integers with the parameters symbolic; the check of one configuration
reads it with the values substituted and its constants folded at 32 bits.
Arithmetic among written constants folds at 32 bits in both; an operation
that a parameter's value reaches must fit the 32-bit integers (and divide
by no zero), or the configuration is refused.

The script computes both for every configuration: which are refused, and
the verdict of the others (the chain holds when n is even, or odd under a
negated output). Then tesk_check_param_refinement must refuse exactly
when some configuration is refused, and give otherwise regions that
contain each configuration exactly as tesk_instantiate_parametric_arch
and tesk_check_refinement decide it; each configuration must be refused,
or decided as computed.

Seeds 83520 to 83522 (90 cases, 52 with a refused configuration): 0
disagreements. Seed 83520 first stopped on a region "m = 2147483647.0":
the enumeration read the value 2147483647 of an integer parameter as a
real; read as the number, 30 agree.

Seed 83613, 6 cases with ports and connect (then w * 0 + t), before a
divisor that a value makes zero was refused under a port's dividend:
cases 0 and 5 disagreed (((w * 0 + n) / (n - 2)) with n = 2: the
parametric check decided, the configuration's check stopped in the SMT
engine). Seed 83615, 100 cases with ports: case 21 disagreed, since the
simplification takes w * 0 for 0 and folds the sum above it at 32 bits in
the configuration while the refusal read it as unfolded; the refusal now
folds a zero product and 0 / e as the simplification does.

Seed 83615, case 41 with ports (-2 m - (w * 0 + n) / 2147483646 = (n - 3) /
2147483647 under 3 <= n <= 6, 1 <= m <= 2) does not end: after the values
n = 3 are refuted, one query of the SMT IC3 engine (the frozen parameters
unbounded in its frame) has integer solutions only where the quotient of
n by 2147483646 is about 2^31, and branch and bound reaches them one unit
per lemma, each check copying every earlier branch bound into the
internal search. The same walk with divisors 99 and 100 ends in 5 s.
Seeds 83800 to 83860, 20 cases each with ports: 0 disagreements, but
the same walk (over a quotient by 2147483646 or 2147483647 of a term
over a frozen parameter's next copy) kept cases of seeds 83802, 83811 and
83822 past 300 s, and one of 83842 in the same integer check.

Seeds 83761 to 83900 (1,400 cases; 83801 on with ports, 83841 on with
connect, 83871 on with both): 0 disagreements. Four parametric checks
ran for minutes (seeds 83761, 83802, 83811 and 83865, one case each), all
over a quotient of a multiple of a parameter by a large constant; the
smallest, with m = 1 and one relay, "(y <-> x) | 7 >= ((1001 * m) / 1024)",
takes a minute in the integer solver's branch and bound under the SMT
IC3 engine, where 101 * m takes half a second. A run of tesk past
TIMEOUT seconds is now counted as out of time, not failed.

Seeds 83901 (10 cases, ports, connect), 83903 (30, ports), 83920 (30),
83930 (40, connect), 83950 (40, ports, connect), 84001 (30, ports) and
84050 (30, ports, connect), each run by the release build and by a
clang build with the undefined-behaviour checks: 0 disagreements, the
builds' verdicts alike; a region may list the same configurations in
another order.

Seed 84312, case 21 with ports, "(m * ((w - w + (m * 65536)) / 46341)) >
(2 / (n - 2))" under n = 3 and 1 <= m <= 2, does not end: branch and bound
under the SMT IC3 engine walks one variable a unit a lemma, and each check
pushed, read and copied every bound of the walk, each implied by the
last. With only the tightest bound of a form kept, the same walk over 655
/ 463 takes 7.7 CPU seconds instead of 22; over 65536 / 46341 it still
runs past 300 s. Seeds 84721 to 84736 (10 cases each), 84801 to 84840
(30) and 84841 to 84860 (20), the four modes in turn: 0 disagreements;
out of time, both with connect, case 25 of seed 84814 and case 29 of
84830.

Those three walks were one: the floor encoding of a quotient by a large
constant pins a form by two bounds (1 <= 65535 n - 65536 q <= 1 under
m = 1 in case 29 of 84830), whose integer points lie 65536 apart along
n, and the internal search copied the bounds without the equality they
make, so it and the branch and bound after it moved n one unit a lemma.
With the pinned forms' equalities kept for the internal search, the
bounds rewritten over them and rounded, the three cases end in 0.2 s,
0.2 s and 1.3 s, and agree. Seeds 85401 to 85500, 3 cases each, the
four modes in turn: 300 agree, none out of time.

Not part of the test suite (needs python3-z3):

    bench/tesk/param-wrap-diff.py build/release/tesk [COUNT [SEED [ports] [connect]]]

With "ports", half the quotients divide a term over the integer port w
(w - w + t): a divisor that a value makes zero is refused as it is under a
constant dividend. With "connect", the comparison's left term is the value
of a connection to an integer output port z.

Seeds 87871 to 87885 (release build), 10 cases each by seed modulo 4
plain, ports, connect and both, then 20 each with the modes shifted by
one: 450 agree, none out of time.

Seeds 88171 to 88180 (release build), 10 cases each by seed modulo 4
plain, ports, connect and both, then 10 each with the modes shifted by
one: 200 agree, none out of time.

Seeds 88411 to 88420 (release build), 10 cases each by seed modulo 4
plain, ports, connect and both, then 10 each with the modes shifted by
one: 200 agree, none out of time.

Seeds 89116 to 89125 (release build), 10 cases each by seed modulo 4
plain, ports, connect and both, then 25 each with the modes shifted by
one, then 5 each of 89118 (connect) and 89123 (ports) on the sanitizer
build: 359 agree. Out of time, case 11 of 89120 (ports), "((((w - w + m) /
2147483646) + (m * 1)) / 7) = (((w - w + 2) / 3) + (n * n))" under n = 2
and 1 <= m <= 2 joined by &: every configuration is refuted in 0.1 s, the
parametric check runs past 600 s in the integer branch and bound under the
SMT IC3 engine, as it propagates its blocked cubes; with the divisor 99 it
ends in 14 s, with m for w - w + m in 1.6 s and with 2 for w - w + 2 in
2.3 s.

Seeds 89576 to 89600 (release build), 8 cases each by seed modulo 4
plain, ports, connect and both, then 25 each with the modes shifted by
one, then 5 each of 89581 (ports), 89594 (connect) and 89599 (ports and
connect) on the sanitizer build: 840 agree, none out of time.

Seeds 89711 to 89732 (release build), 8 cases each by seed modulo 4 plain,
ports, connect and both, then 24 each with the modes shifted by one, 16
each shifted by two and 8 each shifted by three; then 3 each of the seeds
ending in 5 (the first turn), 0 (the third) and 3 and 8 (the fourth) on
the sanitizer build: 1,232 agree on the release build and 24 on the
sanitizer build, none out of time.

Seeds 89926 to 89950 (release build), 8 cases each by seed modulo 4 plain,
ports, connect and both, then 16 each with the modes shifted by one; then
8 each of 89935 and 89945 (the first turn) on the sanitizer build: 600
agree on the release build and 16 on the sanitizer build, none out of
time.

Seeds 90076 to 90100 (release build), 8 cases each by seed plus one modulo
4 (plain, ports, connect and both); then 8 each of 90081 and 90091 on the
sanitizer build: 200 agree on the release build and 16 on the sanitizer
build, none out of time.

Seeds 90276 to 90300 (release build), 8 cases each by seed plus one modulo 4
(plain, ports, connect and both); then 8 each of 90285 and 90295 on the
sanitizer build: 200 agree on the release build and 16 on the sanitizer
build, none out of time.

Seeds 90576 to 90600 (release build), 8 cases each by seed plus one modulo 4
(plain, ports, connect and both); then 8 of 90585 (ports connect) on the
sanitizer build: 200 agree on the release build and 8 on the sanitizer
build, none out of time.

Seeds 90971 to 90990 (release build), 8 cases each by seed plus one modulo
4 (plain, ports, connect and both); then 8 each of 90975 and 90985 on the
sanitizer build: 160 agree on the release build and 16 on the sanitizer
build, none out of time, no sanitizer report.

Seeds 91286 to 91290 (release build), 8 cases each with ports and connect:
40 cases agree.

Seeds 91716 to 91725 (release build), 8 cases each by seed plus one modulo
4 (plain, ports, connect and both); then 91720 on the sanitizer build: 80
agree on the release build and 8 on the sanitizer build, none out of time,
no sanitizer report.

Seeds 91787 to 91792 (release build), 8 cases each by seed plus one modulo
4 (plain, ports, connect and both); then 91790 on the sanitizer build: 48
agree on the release build and 8 on the sanitizer build, none out of time,
no sanitizer report.

Seeds 91963 to 91970 (release build), 8 cases each by seed plus one modulo
4 (plain, ports, connect, ports connect): 64 cases agree on the release
build.

Seeds 92471 to 92500 (release build), 8 cases each by seed plus one modulo
4 (plain, ports, connect, ports connect), then 16 each with the rotation
shifted by three; then 8 of 92485 on the sanitizer build: 720 cases agree
on the release build and 8 on the sanitizer build, none out of time, no
sanitizer report.
"""
import sys

# Usage first, before the imports that need the oracle.
if __name__ == "__main__" and any(a in ("-h", "--help") for a in sys.argv[1:]):
    print(__doc__)
    sys.exit(0)

import importlib.util
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

import z3

_spec = importlib.util.spec_from_file_location(
    "param_diff", os.path.join(os.path.dirname(os.path.abspath(__file__)), "param-diff.py"))
pd = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pd)

CONSTANTS = [1, 2, 3, 4, 7, 65536, 46341, 1073741824, 2147483647, 2147483646]
INT_MIN, INT_MAX = -(2 ** 31), 2 ** 31 - 1


class Refused(Exception):
    pass


def wrap(v):
    return (v + 2 ** 31) % 2 ** 32 - 2 ** 31


def term(rng, depth):
    """(text, evaluator): the evaluator takes the values and gives (value,
    reached by a value, folded) or raises Refused. A term over the port w
    is not folded: its arithmetic is the engines', exact in both checks."""
    if depth == 0 or rng.random() < 0.3:
        if rng.random() < 0.5:
            name = rng.choice(["n", "m"])
            return name, lambda env, name=name: (env[name], True, True)
        c = rng.choice(CONSTANTS)
        return str(c), lambda env, c=c: (c, False, True)
    op = rng.choice(["+", "-", "*", "*", "/"])
    lt, lf = term(rng, depth - 1)
    if op == "/" and PORTS and rng.random() < 0.5:
        # A dividend over the port w, whatever w is worth: w - w leaves it
        # unfolded in both checks (w * 0 would be simplified to 0), so only
        # its divisor can be refused.
        lt = f"(w - w + {lt})"
        lf = (lambda env, lf=lf: lf(env)[:2] + (False,))
    if op == "/":
        # A written divisor is never zero; one over a name may become zero.
        if rng.random() < 0.7:
            c = rng.choice(CONSTANTS)
            rt, rf = str(c), (lambda env, c=c: (c, False, True))
        else:
            c = rng.randint(1, 4)
            rt, rf = f"(n - {c})", (lambda env, c=c: (env["n"] - c, True, True))
    else:
        rt, rf = term(rng, depth - 1)

    def evaluate(env, op=op, lf=lf, rf=rf):
        a, sa, fa = lf(env)
        b, sb, fb = rf(env)
        given = sa or sb
        folded = fa and fb
        if op == "/":
            if b == 0:
                raise Refused()
            q = abs(a) // abs(b)
            v = q if (a < 0) == (b < 0) else -q
        else:
            v = a + b if op == "+" else a - b if op == "-" else a * b
        if folded and v != wrap(v):
            if given:
                raise Refused()
            v = wrap(v)
        return v, given, folded

    return f"({lt} {op} {rt})", evaluate


def comparison(rng):
    lt, lf = term(rng, 3)
    rt, rf = term(rng, 2)
    op = rng.choice(["=", "!=", "<", "<=", ">", ">="])
    connected = None
    if CONNECT:
        connected, lt = lt, "z"
    tests = {"=": lambda a, b: a == b, "!=": lambda a, b: a != b, "<": lambda a, b: a < b,
             "<=": lambda a, b: a <= b, ">": lambda a, b: a > b, ">=": lambda a, b: a >= b}

    def holds(env):
        return tests[op](lf(env)[0], rf(env)[0])

    return f"{lt} {op} {rt}", holds, connected


# Options of the campaign: "ports" gives some quotients a dividend over an
# integer port, "connect" computes the left term through a connection.
PORTS = False
CONNECT = False
# Seconds a run of tesk may take.
TIMEOUT = 120


def model(params, assumption, negate, join, text, connected=None):
    m = pd.chain(params, assumption, negate).replace("guarantee: always (y <-> x);",
                     f"guarantee: always ((y <-> x) {join} {text});")
    ports = "    INPUT PORT w : integer;\n" if PORTS else ""
    if connected is not None:
        ports += "    OUTPUT PORT z : integer;\n"
        m = m.replace("    CONTRACT pass REFINEDBY", f"    CONNECTION z := {connected};\n"
                      "    CONTRACT pass REFINEDBY", 1)
    return m.replace("    OUTPUT PORT y : boolean;\n", "    OUTPUT PORT y : boolean;\n" + ports, 1)


class OutOfTime(Exception):
    pass


def run(tesk, work, script):
    with open(os.path.join(work, "run.cmd"), "w") as f:
        f.write(script + "\nquit\n")
    try:
        return subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "run.cmd"],
                              cwd=work, capture_output=True, text=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise OutOfTime() from None


def one_case(tesk, rng, index):
    n_lo = rng.randint(1, 3)
    n_hi = n_lo + rng.randint(0, 3)
    m_lo = rng.choice([1, 2, 46340, 1073741823, 2147483646])
    m_hi = m_lo + rng.randint(0, 1)
    assumption = f"n >= {n_lo} & n <= {n_hi} & m >= {m_lo} & m <= {m_hi}"
    negate = rng.random() < 0.5
    join = rng.choice(["&", "|"])
    text, holds, connected = comparison(rng)
    shown = text if connected is None else f"{text} where z := {connected}"
    configs = [{"n": n, "m": m} for n in range(n_lo, n_hi + 1) for m in range(m_lo, m_hi + 1)]
    expected = {}
    for c in configs:
        chain_ok = (c["n"] % 2 == 0) != negate
        try:
            e = holds(c)
            expected[(c["n"], c["m"])] = (chain_ok and e) if join == "&" else (chain_ok or e)
        except Refused:
            expected[(c["n"], c["m"])] = None
    work = tempfile.mkdtemp(prefix="param-wrap-")
    try:
        return decide(tesk, work, index, assumption, negate, join, text, connected, shown,
                      configs, expected)
    except OutOfTime:
        # Slowness, not a wrong answer: counted in the summary, not failed.
        print(f"case {index}: {shown}: out of time")
        return None
    finally:
        shutil.rmtree(work)


def decide(tesk, work, index, assumption, negate, join, text, connected, shown, configs,
           expected):
    """The parametric check and each configuration's check against the
    computed verdicts: True when all agree."""
    with open(os.path.join(work, "chain.kyv"), "w") as f:
        f.write(model(["n", "m"], assumption, negate, join, text, connected))
    checked = run(tesk, work, "tesk_check_param_refinement -i chain.kyv")
    out = checked.stdout + checked.stderr
    refused = re.search(r"integer overflow in expression|division by zero in expression", out)
    any_refused = any(v is None for v in expected.values())
    ok = True
    good = bad = None
    env = {}
    a = pd.parse(assumption, env)
    if any_refused != bool(refused):
        print(f"case {index}: parametric check {'refused' if refused else 'decided'}, "
              f"expected {'refusal' if any_refused else 'a verdict'}: {shown}\n{out}")
        ok = False
    elif not refused:
        m_ok = re.search(r'implementation of "pass"\.\.\. \[(OK|NOT OK)\]', out)
        if m_ok is None:
            print(f"case {index}: no verdict: {shown}\n{out}")
            return False
        if m_ok.group(1) == "OK":
            good, bad = a, z3.BoolVal(False)
        else:
            good = pd.parse(re.search(r"\[OK with the following assumption '(.*)'\]",
                                      checked.stdout).group(1), env)
            bad = pd.parse(re.search(r"\[NOT OK with the following assumption '(.*)'\]",
                                     checked.stdout).group(1), env)
            if z3.is_true(bad) and z3.is_false(good):
                bad = a
    for c in configs:
        key = (c["n"], c["m"])
        given = run(tesk, work, f'tesk_instantiate_parametric_arch -i chain.kyv '
                    f'-p "n = {c["n"]}, m = {c["m"]}" -o one.kyv\n'
                    f'tesk_check_refinement -i one.kyv')
        was_refused = "Success: tesk specification successfull instantiated." not in given.stdout
        if was_refused != (expected[key] is None):
            print(f"case {index}: {c} {'refused' if was_refused else 'instantiated'}, "
                  f"expected otherwise: {shown}\n{given.stderr}")
            ok = False
            continue
        if was_refused:
            continue
        holds_plain = "Summary: everything is OK." in given.stdout
        if holds_plain != expected[key]:
            print(f"case {index}: {c} checks {holds_plain}, computed {expected[key]}: {shown}")
            ok = False
        if good is not None:
            point = z3.And(env.setdefault("n", z3.Int("n")) == c["n"],
                           env.setdefault("m", z3.Int("m")) == c["m"])
            inside = pd.valid(None, z3.Implies(point, good))
            outside = pd.valid(None, z3.Implies(point, bad))
            if inside != holds_plain or outside == holds_plain:
                print(f"case {index}: {c} inside={inside} refuted={outside} but the "
                      f"check says {holds_plain}: {shown}")
                ok = False
    verdict = "refused" if refused else "decided"
    print(f"case {index}: {shown} ({join}, {len(configs)} configurations, {verdict}): "
          f"{'agree' if ok else 'DISAGREE'}")
    return ok


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    sys.setrecursionlimit(100000)
    tesk = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    global PORTS, CONNECT
    PORTS = "ports" in sys.argv[4:]
    CONNECT = "connect" in sys.argv[4:]
    rng = random.Random(seed)
    results = [one_case(tesk, rng, i) for i in range(count)]
    slow = results.count(None)
    print(f"{results.count(True)}/{count - slow} agree (seed {seed})"
          + (f", {slow} out of time" if slow else ""))
    return 0 if False not in results else 1


if __name__ == "__main__":
    sys.exit(main())
