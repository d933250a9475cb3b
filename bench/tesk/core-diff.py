#!/usr/bin/python3
"""Unsat cores of random validation properties, each core checked again by
tesk with another engine.

Random Boolean (with --ints also integer) LTL guarantees over one
component, with past operators, and a consistency, an entailment and a
possibility over them, are checked with -u. For every unsatisfiable
property there must be a core; every core printed, and the conjunction of
its subformula lines, must be inconsistent (asked with -a ic3 by default);
and dropping any one subformula line must leave the rest consistent (the
selectors of a minimal set guard whole properties from the top, so the
rest is a smaller set of selectors). --whole declares the properties in a
subcomponent and checks with -w (cores per architecture context);
--domain selects the time domain ("" for hybrid); --no-step leaves out
"then" and "previously".

Seeds 342201 to 342214: discrete time, Boolean and integer, component and
architecture contexts (about 800 specifications): 0 problems. Hybrid and
timed time gave cores that the same command showed consistent (!(X b) &
!(X !b) holds where the next step lets time pass), cores that were not
minimal there, and no core where only time divergence makes the
inconsistency (always then a): the cores' region is computed over discrete
time. The engine of the check now decides each core in those domains (left
out when it has a run, else shrunk until no selector can go; one shrunk
from all the selectors when none is left). Seeds 342300 to 342599 in
blocks of 20 (timed and hybrid, component and architecture contexts,
Boolean and integer; two discrete blocks as a control; 300
specifications): 0 problems, where the earlier build had 3 in the first
60.

Seeds 342800 to 342886 (about 7,000 specifications in blocks of 20 to
200; hybrid and timed, -a auto and bdd, bmc_length unset, 0 to 8,
component and architecture contexts, Boolean and integer, asynchronous
compositions, discrete controls): the cores had been asked of the time
domain's default engine and at the bound the region computation left in
bmc_length (a proved inconsistency got no core at bmc_length 0, and the
next property of the command was checked at bound 3); with the check's
engine and bound, 0 problems. At small bounds the hybrid engine proves
little: a core it cannot show minimal, or one it left out, is marked in
the output and counted here ("unminimal", "unproved"), and
--check-bound 0 or --check-engine bdd keep the minimality checks
conclusive.

Seeds 347100 to 347169 (1,400 specifications in blocks of 20: hybrid with
-a auto and bdd, Boolean and integer, asynchronous; timed, also --whole
at bound 4 and asynchronous; discrete controls): 0 problems but for --whole
in hybrid time (seeds 347115 to 347119), which met on every specification
tesk's refusal of cores in architecture contexts there; the script now
refuses it.

Seeds 349905 (10 specifications), 349914 (--ints, 30), 349915
(--whole, 20), 349933 (--async, 20), 349943 (--ints, 40) and 349954
(--no-step, 40), every run by the release build and by a clang build
with the undefined-behaviour checks, outputs compared: 0 problems, the
builds' outputs alike.

Seeds 380381 to 380410 (release build), twice: 3 specifications each, in
turn plain, --ints, --whole, --async, --ints --no-step and hybrid time,
then 8 each with the turn shifted by one: 0 problems in 265
specifications (the first pass's hybrid seeds were given a wrong
--domain and did not run).

Seeds 380991 to 381020 (release build): 5 specifications each, by seed
modulo 4 plain, --ints, --async and --whole: 0 disagreements in 150
specifications.

Seeds 381691 to 381720 (release build): 5 specifications each, by seed
modulo 4 plain, --ints, --async and --whole; then 26 of these seeds again
(drawn at random before the campaign was stopped for time, partly on the
revision that switches BDD reordering on in hybrid time), 8 each with the
turn shifted by one: 0 disagreements in 358 specifications.

Seeds 382391 to 382420 (release build): 5 specifications each, by seed
modulo 4 plain, --ints, --async and --whole; then 10 each with the turn
shifted by three: 0 disagreements in 450 specifications.

Seeds 382881 to 382900 (release build): 5 specifications each, by seed
modulo 4 plain, --ints, --async and --whole; then 10 each with the turn
shifted by three: 0 disagreements in 300 specifications.

Seeds 383291 to 383320 (release build): 5 specifications each, by seed
modulo 4 plain, --ints, --async and --whole; then 10 each with the turn
shifted by one: 0 disagreements in 450 specifications.

Seeds 384221 to 384250 (release build): 5 specifications each, by seed
modulo 4 plain, --ints, --async and --whole; then 10 each with the turn
shifted by one: 0 disagreements in 450 specifications.

Seeds 385376 to 385400 (release build): 5 specifications each, by seed
modulo 4 plain, --ints, --async and --whole; then 10 each with the turn
shifted by one: 0 problems in 375 specifications (1,184 cores).

Not part of the test suite:

    bench/tesk/core-diff.py TESK [--seed S] [--count N] [--ints] [--whole] [--no-step]
                            [--domain=FLAG] [--engine E] [--check-engine E] [--keep DIR]
                            [--jobs J] [--bound K] [--check-bound K] [--async]

--engine is the -a of the checks that print the cores (auto by default);
--jobs runs that many specifications at once (the same ones for a seed);
--bound sets bmc_length in both runs, --check-bound in the second alone;
--async makes the system an asynchronous composition of a leaf (the
cores checked in the same composition).

Seeds 88061 to 88070 (release build), --domain=-tesk-timed, 10
specifications each, --ints on odd seeds: 0 with problems in 100
specifications (254 cores, 508 unsatisfiable checks).

Seeds 385056 to 385075 (release build): 5 specifications each, by seed
modulo 4 plain, --ints, --async and --whole; then 10 each with the turn
shifted by one: 0 disagreements in 300 specifications.

Seeds 386227 to 386244 (release build): 5 specifications each, by seed
modulo 4 plain, --ints, --async and --whole; then 10 each with the turn
shifted by one: 0 disagreements in 270 specifications (723 cores).

Seeds 386359 to 386376 (release build): 5 specifications each, by seed
modulo 4 plain, --ints, --async and --whole; then 15 each with the turn
shifted by one, 10 each shifted by two and 5 each shifted by three; then 2
each of the seeds ending in 5 (the first turn), 0 (the third) and 3 and 8
(the fourth) on the sanitizer build: 0 disagreements in 630 specifications
on the release build and 14 on the sanitizer build.

Seeds 386981 to 387020 (release build): 5 specifications each, by seed
modulo 4 plain, --ints, --async and --whole; then 10 each with the turn
shifted by one; then 5 each of the seeds ending in 5 (the first turn) on
the sanitizer build: 0 disagreements in 600 specifications on the release
build (1,679 cores) and 20 on the sanitizer build.

Seeds 387381 to 387420 (release build): 5 specifications each, by seed plus
one modulo 4 plain, --ints, --async and --whole; then 5 each of 387385 and
387405 on the sanitizer build: 0 disagreements in 200 specifications on the
release build (550 cores) and 10 on the sanitizer build.

Seeds 387701 to 387730 (release build): 5 specifications each, by seed plus
one modulo 4 plain, --ints, --async and --whole; then 5 each of 387705,
387715 and 387725 on the sanitizer build: 0 disagreements in 150
specifications on the release build (428 cores) and 15 on the sanitizer
build.

Seeds 388321 to 388345 (release build): 5 specifications each, by seed plus
one modulo 4 plain, --ints, --async and --whole; then 5 each of 388325,
388335 and 388345 on the sanitizer build: 0 disagreements in 125
specifications on the release build (304 cores) and 15 on the sanitizer
build.

Seeds 389301 to 389310 (release build): 5 specifications each, by seed plus
one modulo 4 plain, --ints, --async and --whole; then 5 of 389305 on the
sanitizer build: 0 disagreements in 50 specifications on the release build
(161 cores) and 5 on the sanitizer build, no sanitizer report.

Seeds 389581 to 389590 (release build), 5 specifications each with the
default options; then 389585 on the sanitizer build: 0 with problems in 50
specifications on the release build and 5 on the sanitizer build, no
sanitizer report.

Seeds 390371 to 390380 (release build), 5 specifications each, by seed
modulo 4 --ints --async, --whole --async, --ints --whole and --no-step
--ints; then 390581 to 390590, 8 each, by seed modulo 4 --ints --engine
bmc, --whole --async --ints, --async and --ints --bound 6; and 390375 on
the sanitizer build. With --engine bmc (390584 and 390588) every
specification whose property bounded model checking leaves UNKNOWN was
reported as having no verdict: the script's, as that engine proves no
inconsistency and prints no core; such a property is now counted as
undecided (16 in those two seeds, run again). 0 problems in 130
specifications on the release build (336 cores) and 5 on the sanitizer
build, no sanitizer report.

Seeds 390979 to 390988 (release build), 5 specifications each, by seed
modulo 4 --ints --async, --whole --async, --ints --whole and --no-step
--ints; and 390983 on the sanitizer build: 0 problems in 50 specifications
on the release build (126 cores) and 5 on the sanitizer build, no sanitizer
report.

Seeds 391151 to 391160 (release build), 5 specifications each, by seed
modulo 4 --ints --async, --whole --async, --ints --whole and --no-step
--ints: 0 problems in 50 specifications on the release build (111 cores).
"""
import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile

VARS_B = ["a", "b", "c"]
OPS = ["and", "or", "implies", "not", "G", "F", "X", "Y", "O", "H", "U", "S", "V", "iff"]
KW = {"G": "always", "F": "in the future", "X": "then", "Y": "previously", "O": "in the past",
      "H": "historically", "U": "until", "V": "releases", "S": "since", "T": "triggered"}


def gen(rng, d, ints):
    if d == 0 or rng.random() < 0.25:
        if ints and rng.random() < 0.3:
            return f"n {rng.choice(['>', '<', '=', '>=', '<='])} {rng.randint(-1, 3)}"
        v = rng.choice(VARS_B)
        return v if rng.random() < 0.7 else f"not {v}"
    op = rng.choice(OPS)
    if op == "not":
        return f"not ({gen(rng, d - 1, ints)})"
    if op in ("G", "F", "X", "Y", "O", "H"):
        return f"{KW[op]} ({gen(rng, d - 1, ints)})"
    w = KW.get(op, op)
    return f"({gen(rng, d - 1, ints)}) {w} ({gen(rng, d - 1, ints)})"


def header(ints):
    ports = "".join(f"    INPUT PORT {v}: boolean;\n" for v in VARS_B)
    if ints:
        ports += "    INPUT PORT n: integer;\n"
    return "COMPONENT system\n  INTERFACE\n" + ports


def contract(name, g):
    return f"    CONTRACT {name}\n      assume: true;\n      guarantee: {g};\n"


def to_kyv(f):
    toks = re.findall(r"<->|->|!=|<=|>=|[()!&|<>=+*-]|\w+(?:\.\w+)*|\S", f)
    out = []
    for t in toks:
        if t in KW:
            out.append(KW[t])
        elif t == "Z":
            raise ValueError("Z")
        else:
            out.append(t)
    return " ".join(out)


def run(tesk, work, domain, cmd, bound=None):
    with open(os.path.join(work, "run.cmd"), "w") as f:
        if bound is not None:
            f.write(f"set bmc_length {bound}\n")
        f.write(cmd + "\nquit\n")
    args = [tesk, "-quiet"] + ([domain] if domain else []) + ["-source", "run.cmd"]
    try:
        p = subprocess.run(args, cwd=work, capture_output=True, text=True, timeout=300)
    except subprocess.TimeoutExpired:
        return None
    # A run that stops (a crash, a refused option) prints no error line and
    # no verdict: say so, or the specification passes with nothing checked.
    tail = f"\nexit status {p.returncode}\n" if p.returncode != 0 else ""
    return p.stdout + p.stderr + tail


VERD = re.compile(r"^(Consistency|Possibility|Entailment) (\w+)(?: IN \S+)?: (OK|NOT OK)", re.M)
UNKNOWN = re.compile(r"^(?:(?:Consistency|Possibility|Entailment) (\w+)(?: IN \S+)?: UNKNOWN"
                     r"|Unknown result found for (?:Consistency|Possibility|Entailment) (\w+))", re.M)


def parse(out):
    """name -> (verdict, [ [kappa, [subformulas], not shown minimal] ])"""
    res = {}
    cur = None
    core = None
    for line in out.splitlines():
        m = VERD.match(line)
        if m:
            cur = m.group(2)
            res[cur] = (m.group(3), [])
            continue
        m = re.match(r"^Unsat core \d+: (.*)$", line)
        if m and cur:
            core = [m.group(1), [], False]
            res[cur][1].append(core)
            continue
        m = re.match(r"^Unsat core (\d+) may not be minimal:", line)
        if m and cur:
            res[cur][1][int(m.group(1)) - 1][2] = True
            continue
        m = re.match(r"^Subformula of '.*?'(?: \((?:Assertion|Possibility)\))?: (.*)$", line)
        if m and core is not None:
            core[1].append(m.group(1))
    return res


def generate(rng, a):
    """One random specification: its kyv text."""
    k = rng.randint(2, 4)
    gs = [gen(rng, rng.randint(1, 3), a.ints) for _ in range(k)]
    # A contradiction to find often enough.
    if rng.random() < 0.5:
        v = rng.choice(VARS_B)
        gs.append(f"{rng.choice(['always', 'in the future', 'in the past'])} {v}")
        gs.append(f"{rng.choice(['never', 'in the future not', 'historically not'])} {v}")
    kyv = header(a.ints) + "".join(contract(f"c{j}", g) for j, g in enumerate(gs))
    names = [f"c{j}.GUARANTEE" for j in range(len(gs))]
    props = [f"    CONSISTENCY NAME cons := {', '.join(names)};\n"]
    ent = gen(rng, 2, a.ints)
    props.append(f"    ENTAILMENT NAME ent := {ent} BY {', '.join(names[:-1])};\n")
    pos = gen(rng, 2, a.ints)
    props.append(f"    POSSIBILITY NAME poss := {pos} GIVEN {', '.join(names[1:])};\n")
    kyv += refinement(a) + "".join(props) + leaf(a)
    if a.whole:
        conn = "".join(f"    CONNECTION m.{v} := {v};\n" for v in VARS_B + (["n"] if a.ints else []))
        kyv = header(a.ints) + "  REFINEMENT\n    SUB m: M;\n" + conn + "\n" + kyv.replace("COMPONENT system", "COMPONENT M", 1)
    return kyv


def refinement(a):
    """The system's refinement header: --async makes it an asynchronous
    composition of a leaf without contracts."""
    if not a.async_:
        return "  REFINEMENT\n"
    return "  ASYNC REFINEMENT\n    SUB l: Leaf;\n    CONNECTION l.x := a;\n"


def leaf(a):
    return "\nCOMPONENT Leaf\n  INTERFACE\n    INPUT PORT x: boolean;\n" if a.async_ else ""


def examine(a, i, kyv):
    """Checks one specification: (problems or None on a timeout, tally)."""
    tally = {"cores": 0, "unsat": 0, "drops": 0, "unproved": 0, "unminimal": 0, "undecided": 0}
    work = tempfile.mkdtemp(prefix="core", dir="/tmp")
    try:
        with open(os.path.join(work, "s.kyv"), "w") as f:
            f.write(kyv)
        out = run(a.tesk, work, a.domain, "tesk_check_validation_prop -i s.kyv -u" +
                  (" -w" if a.whole else "") + (f" -a {a.engine}" if a.engine != "auto" else ""),
                  a.bound)
        if out is None:
            return None, tally
        problems = []
        if "rror" in out:
            problems.append("error: " + "\n".join(l for l in out.splitlines() if "rror" in l))
        # Cores left out on a bounded answer, as the output says.
        tally["unproved"] = len(re.findall(r"^(?:No unsat core shown|An unsat core may be missing):",
                                           out, re.M))
        if "\nexit status " in out:
            problems.append(out[out.rindex("exit status"):].strip())
        res = parse(out)
        # Bounded model checking proves no inconsistency, entailment or
        # impossibility: it answers UNKNOWN where it finds no run, and
        # prints no core.
        undecided = set()
        if a.engine == "bmc":
            undecided = {m.group(1) or m.group(2) for m in UNKNOWN.finditer(out)}
        tally["undecided"] = len(undecided - set(res))
        for name in ("cons", "ent", "poss"):
            if name not in res and name not in undecided:
                problems.append(f"{name}: no verdict")
        checks = []  # (name, formulas, expect)
        for name, (verdict, cores) in res.items():
            unsat = (verdict == "NOT OK") if name != "ent" else (verdict == "OK")
            if unsat and not cores:
                problems.append(f"{name}: unsatisfiable, no core")
            if not unsat and cores:
                problems.append(f"{name}: satisfiable, yet cores")
            for ci, (kappa, subs, doubtful) in enumerate(cores):
                tally["cores"] += 1
                checks.append((f"{name}_k{ci}", [kappa], "NOT OK"))
                checks.append((f"{name}_s{ci}", subs, "NOT OK"))
                # A core the output does not claim minimal.
                tally["unminimal"] += doubtful
                if len(subs) > 1 and not doubtful:
                    for j in range(len(subs)):
                        checks.append((f"{name}_d{ci}_{j}", subs[:j] + subs[j + 1:], "OK"))
        if checks:
            body = header(a.ints)
            cnt = 0
            vprops = []
            try:
                for cname, fs, exp in checks:
                    ids = []
                    for fm in fs:
                        body += contract(f"f{cnt}", to_kyv(fm))
                        ids.append(f"f{cnt}.GUARANTEE")
                        cnt += 1
                    vprops.append(f"    CONSISTENCY NAME {cname} := {', '.join(ids)};\n")
            except ValueError:
                problems.append("untranslatable core")
                vprops = []
            if vprops:
                body += refinement(a) + "".join(vprops) + leaf(a)
                with open(os.path.join(work, "c.kyv"), "w") as f:
                    f.write(body)
                out2 = run(a.tesk, work, a.domain,
                           f"tesk_check_validation_prop -i c.kyv -s -a {a.check_engine}",
                           a.bound if a.check_bound is None else a.check_bound)
                if out2 is None:
                    problems.append("check timeout")
                else:
                    if "\nexit status " in out2:
                        problems.append("check: " + out2[out2.rindex("exit status"):].strip())
                    got = {m.group(2): m.group(3) for m in VERD.finditer(out2)}
                    for cname, fs, exp in checks:
                        g = got.get(cname)
                        if g != exp:
                            problems.append(f"{cname}: expected {exp} got {g}: {fs}")
                        else:
                            tally["unsat" if exp == "NOT OK" else "drops"] += 1
        if problems:
            os.makedirs(a.keep, exist_ok=True)
            d = os.path.join(a.keep, f"s{a.seed}_{i}")
            os.makedirs(d, exist_ok=True)
            for fn in os.listdir(work):
                with open(os.path.join(work, fn)) as src, open(os.path.join(d, fn), "w") as dst:
                    dst.write(src.read())
            with open(os.path.join(d, "out.txt"), "w") as f:
                f.write(out)
        return problems, tally
    finally:
        subprocess.run(["rm", "-rf", work])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tesk")
    ap.add_argument("--seed", type=int, default=342200)
    ap.add_argument("--count", type=int, default=20)
    ap.add_argument("--ints", action="store_true")
    ap.add_argument("--domain", default="-tesk-discrete-time")
    ap.add_argument("--engine", default="auto", help="-a of the checks that print the cores")
    ap.add_argument("--check-engine", default="ic3")
    ap.add_argument("--keep", default="keep-core")
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--bound", type=int, help="bmc_length of both runs")
    ap.add_argument("--check-bound", type=int, help="bmc_length of the run that checks the cores")
    ap.add_argument("--whole", action="store_true", help="properties of a subcomponent, -w")
    ap.add_argument("--async", dest="async_", action="store_true",
                    help="the system an asynchronous composition (not with --whole)")
    ap.add_argument("--no-step", action="store_true", help="no then, no previously")
    a = ap.parse_args()
    if a.whole and not a.domain:
        # tesk refuses cores in architecture contexts in hybrid time: the
        # region's model would not see the flows.
        ap.error("--whole takes a discrete or timed --domain")
    if a.no_step:
        OPS.remove("X")
        OPS.remove("Y")
    rng = random.Random(a.seed)
    specs = [generate(rng, a) for _ in range(a.count)]
    bad = 0
    tally = {"cores": 0, "unsat": 0, "drops": 0, "unproved": 0, "unminimal": 0, "undecided": 0}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        results = pool.map(lambda job: examine(a, *job), enumerate(specs))
        for i, (problems, counts) in enumerate(results):
            for key in tally:
                tally[key] += counts[key]
            if problems is None:
                print(f"specification {i}: timeout")
            elif problems:
                bad += 1
                print(f"specification {i}: " + "; ".join(problems))
    print(f"{a.count} specifications, seed {a.seed} {a.domain} -a {a.engine} bound={a.bound} "
          f"ints={a.ints} whole={a.whole} async={a.async_}: "
          f"{tally}, {bad} with problems")


if __name__ == "__main__":
    main()
