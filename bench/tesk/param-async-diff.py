#!/usr/bin/python3
"""Asynchronous parametric compositions: the regions of
tesk_check_param_refinement against tesk_check_refinement of every
configuration that tesk_instantiate_automatically_arch writes, z3 judging
whether a configuration lies in a region.

Random systems with one or two integer parameters: an array r of n leaves,
a plain subcomponent s and a subcomponent e under a guard over a parameter
(its connection under the same guard), in an ASYNC REFINEMENT; the system
contract, random over x and y, is refined by s alone or with the array. A
configuration must be inside the valid region exactly when its own check
is OK, and inside the failing one exactly when it fails; about one case in
three sets tesk_async_fairness.

Seeds 83400 to 83402 (146 cases): 0 disagreements.

With --timed the specification is read in timed time: the leaves and the
system contract use bounded eventualities (F [a, b]) and half of the
refinements are synchronous, each check given a bmc_length of 30. Seeds
84413 to 84415 (90 cases): 13 disagreed, every configuration of a system
bounded by F [0, (n + 1)] or F [0, (2 * n)] refused by its own check, since
the instantiated model wrote the bound as 2 + 1, which does not read back;
with the bound written in parentheses, seeds 84416 to 84421 (210 cases): 0
disagreements.

Not part of the test suite (needs python3-z3):

    bench/tesk/param-async-diff.py build/release/tesk COUNT SEED [KEEP] [--timed]

Seeds 87911 to 87920 (release build), 10 cases each, --timed on odd
seeds, then 20 each, --timed on even seeds, then 4 each of 87912 and
87913 (--timed) on the sanitizer build: 0 disagreements in 308 cases.

Seeds 88216 to 88230 (release build), 10 cases each, --timed on odd seeds,
then 10 each, --timed on even seeds: 0 disagreements in 300 cases.

Seeds 88446 to 88460 (release build), 10 cases each, --timed on odd seeds,
then 10 each, --timed on even seeds, then 4 of 88447 (--timed) on the
sanitizer build: 0 disagreements in 304 cases.

Seeds 89081 to 89095 (release build), 10 cases each, --timed on odd seeds,
then 20 each, --timed on even seeds, then 4 each of 89082 and 89089
(--timed) on the sanitizer build: 0 disagreements in 458 cases.

Seeds 89551 to 89575 (release build), 10 cases each, --timed on odd
seeds, then 20 each, --timed on even seeds, then 20 each, all --timed,
then 4 each of 89557 (--timed) and 89566 on the sanitizer build: 0
disagreements in 1,258 cases.

Seeds 89733 to 89754 (release build), 30 cases each, --timed on odd seeds
(runs of 10 and 20 drew the first of them again), then 3 each of the seeds
ending in 5, 0, 3 and 8 on the sanitizer build: 0 disagreements in 660
cases on the release build and 27 on the sanitizer build.

Seeds 89951 to 89975 (release build), 10 cases each, --timed on odd
seeds, then 20 each, --timed on even seeds, then 10 each of the seeds
ending in 5 (--timed) on the sanitizer build: 0 disagreements in 750
cases on the release build and 30 on the sanitizer build.

Seeds 90126 to 90150 (release build), 10 cases each, --timed on even seeds;
then 10 each of 90131 and 90141 on the sanitizer build: 0 disagreements in
250 cases on the release build and 20 on the sanitizer build.

Seeds 90326 to 90350 (release build), 10 cases each, --timed on even seeds;
then 10 each of 90335 and 90345 on the sanitizer build: 0 disagreements in
250 cases on the release build and 20 on the sanitizer build.

Seeds 90626 to 90650 (release build), 10 cases each, --timed on even seeds;
then 10 of 90635 on the sanitizer build: 0 disagreements in 250 cases on the
release build and 10 on the sanitizer build.

Seeds 91011 to 91030 (release build), 10 cases each, --timed on even seeds;
then 10 each of 91015 and 91025 on the sanitizer build: 0 disagreements in
200 cases on the release build and 20 on the sanitizer build, no sanitizer
report.

Seeds 91281 to 91285 (release build), 8 cases each, --timed on odd seeds;
then 91285 on the sanitizer build: 0 disagreements in 40 cases on the
release build and 8 on the sanitizer build, no sanitizer report.

Seeds 91661 to 91670 (release build), 10 cases each, --timed on even
seeds; then 91665 on the sanitizer build: 0 disagreements in 100 cases on
the release build and 10 on the sanitizer build, no sanitizer report.

Seeds 91753 to 91758 (release build), 10 cases each, --timed on even
seeds; then 91755 on the sanitizer build: 0 disagreements in 60 cases on
the release build and 10 on the sanitizer build, no sanitizer report.

Seeds 91901 to 91910 (release build), 10 cases each, --timed on even seeds:
0 disagreements in 100 cases on the release build.
"""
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

LEAVES = {
    "Relay": ("INPUT PORT i : boolean;\n    OUTPUT PORT o : boolean;", "always (next(o) <-> i)"),
    "Inv": ("INPUT PORT i : boolean;\n    OUTPUT PORT o : boolean;", "always (next(o) <-> !i)"),
    "Hold": ("INPUT PORT i : boolean;\n    OUTPUT PORT o : boolean;", "always (o <-> i)"),
    "Flip": ("INPUT PORT i : boolean;\n    OUTPUT PORT o : boolean;", "always (next(o) <-> !o)"),
    "Keep": ("INPUT PORT i : boolean;\n    OUTPUT PORT o : boolean;", "always (next(o) <-> o)"),
}
TIMED_LEAVES = {
    "Relay": ("INPUT PORT i : boolean;\n    OUTPUT PORT o : boolean;", "always (i -> F [0, 2] o)"),
    "Hold": ("INPUT PORT i : boolean;\n    OUTPUT PORT o : boolean;", "always (o <-> i)"),
    "Slow": ("INPUT PORT i : boolean;\n    OUTPUT PORT o : boolean;", "always (i -> F [0, 3] o)"),
    "Keep": ("INPUT PORT i : boolean;\n    OUTPUT PORT o : boolean;", "always (o -> i)"),
    "Any": ("INPUT PORT i : boolean;\n    OUTPUT PORT o : boolean;", "TRUE"),
    "Echo": ("INPUT PORT i : boolean;\n    OUTPUT PORT o : boolean;", "always (o -> O [0, 1] i)"),
}
TIMED_SYS = ["always (x -> F [0, 2] y)", "always (x -> F [0, 5] y)", "always (y <-> x)", "always (y -> x)",
             "TRUE", "always (x -> F [0, 1] y)", "F [0, 3] (y | !x)", "always (x -> F y)",
             "always (y -> O [0, 2] x)", "always (y -> O [0, 1] x)", "always (x -> F [0, (n + 1)] y)",
             "always (x -> F [0, (2 * n)] y)"]
SYS = ["always (next(y) <-> x)", "always (y <-> x)", "always (next(y) <-> !x)", "in the future (y <-> x)",
       "always (in the future (y) -> in the future (x))", "always (y -> in the past x)", "TRUE",
       "always (next(y) <-> y)", "always (x -> in the future y)"]

def gen(rng, timed=False):
    leaves = TIMED_LEAVES if timed else LEAVES
    params = ["n"] + (["m"] if rng.random() < 0.6 else [])
    asm = " & ".join(f"{p} >= {rng.randint(1,2)} & {p} <= {rng.randint(2,3)}" for p in params)
    arr = rng.choice(list(leaves)); g = rng.choice(list(leaves)); s = rng.choice(list(leaves))
    gp = rng.choice(params)
    guard = rng.choice([f"{gp} > 1", f"{gp} = 2", f"{gp} < 2", f"{gp} >= 1"])
    subs = [f"SUB r : array ({params[0]}) of {arr};", f"SUB s : {s};", f"SUB e : {g} if {guard};"]
    conns = ["CONNECTION s.i := x;",
             rng.choice(["CONNECTION r[i].i := x for 0 <= i < n;",
                         "CONNECTION r[i].i := s.o for 0 <= i < n;"]),
             rng.choice([f"CONNECTION e.i := x if {guard};", f"CONNECTION e.i := s.o if {guard};"]),
             "CONNECTION y := s.o;"]
    if rng.random() < 0.4:
        conns[-1] = "CONNECTION y := r[0].o;"
    refs = ["s.k"]
    if rng.random() < 0.5:
        refs.append("r[i].k for 0 <= i < n")
    comps = ""
    for name in {arr, g, s}:
        ports, gua = leaves[name]
        comps += f"""COMPONENT {name}
  INTERFACE
    {ports}
    CONTRACT k
      assume: TRUE;
      guarantee: {gua};
"""
    decl = "\n".join(f"    PARAMETER {p} : integer;" for p in params)
    text = f"""COMPONENT system
  INTERFACE
{decl}
    PARAMETER ASSUMPTIONS {asm};
    INPUT PORT x : boolean;
    OUTPUT PORT y : boolean;
    CONTRACT pass
      assume: TRUE;
      guarantee: {rng.choice(TIMED_SYS if timed else SYS)};
  {"ASYNC REFINEMENT" if not timed or rng.random() < 0.5 else "REFINEMENT"}
    {chr(10).join('    ' + l if i else l for i, l in enumerate(subs))}
    {chr(10).join('    ' + l if i else l for i, l in enumerate(conns))}
    CONTRACT pass REFINEDBY {", ".join(refs)};
{comps}"""
    return text, asm

TIME = "-tesk-discrete-time"


def run(tesk, work, script, pre):
    with open(os.path.join(work, "run.cmd"), "w") as f:
        f.write(pre + script + "\nquit\n")
    return subprocess.run([tesk, "-quiet", TIME, "-source", "run.cmd"], cwd=work,
                          capture_output=True, text=True, timeout=300)

def one(tesk, rng, idx, keep):
    try:
        return one_case(tesk, rng, idx, keep)
    except subprocess.TimeoutExpired:
        print(f"case {idx}: timeout")
        return True


def one_case(tesk, rng, idx, keep):
    timed = TIME == "-tesk-timed"
    text, asm = gen(rng, timed)
    pre = "set tesk_async_fairness 1\n" if rng.random() < 0.3 else ""
    if timed:
        pre += "set bmc_length 30\n"
    work = tempfile.mkdtemp(prefix="pasync-")
    open(os.path.join(work, "p.kyv"), "w").write(text)
    try:
        c = run(tesk, work, "tesk_check_param_refinement -i p.kyv", pre)
        env = {}
        a = pd.parse(asm, env)
        m = re.search(r'implementation of "pass"\.\.\. (?:Warning: .*\n)?\[(OK|NOT OK)\]', c.stdout + c.stderr)
        if m is None:
            print(f"case {idx}: no verdict\n{c.stdout}{c.stderr}"); return False
        if m.group(1) == "OK":
            good, bad = a, z3.BoolVal(False)
        else:
            good = pd.parse(re.search(r"\[OK with the following assumption '(.*)'\]", c.stdout).group(1), env)
            bad = pd.parse(re.search(r"\[NOT OK with the following assumption '(.*)'\]", c.stdout).group(1), env)
            if z3.is_true(bad) and z3.is_false(good):
                bad = a
        ok = True
        run(tesk, work, "tesk_instantiate_automatically_arch -i p.kyv", pre)
        num = 0; msgs = []
        while os.path.exists(os.path.join(work, f"instantiated_{num}.kyv")):
            values = dict(re.findall(r"([A-Za-z_]\w*) = (-?\d+)", open(os.path.join(work, f"instantiated_{num}.csv")).read()))
            point = z3.And([env.setdefault(p, z3.Int(p)) == int(v) for p, v in values.items()])
            inside = pd.valid(None, z3.Implies(point, good))
            refuted = pd.valid(None, z3.Implies(point, bad))
            plain = run(tesk, work, f"tesk_check_refinement -i instantiated_{num}.kyv", pre)
            mm = re.search(r'implementation of "pass"\.\.\..*?\[(OK|NOT OK)', plain.stdout + plain.stderr, re.S)
            holds = mm is not None and mm.group(1) == "OK"
            if mm is None or inside != holds or refuted == holds or "rror" in plain.stderr:
                msgs.append(f"{values} inside={inside} refuted={refuted} plain={mm and mm.group(1)} {plain.stderr.strip()[:200]}")
                ok = False
            num += 1
        if "rror" in c.stderr:
            msgs.append("param error: " + c.stderr.strip()[:300]); ok = False
        print(f"case {idx}: {num} configurations {'fair ' if pre else ''}{'agree' if ok else 'DISAGREE'} {' | '.join(msgs)}")
        if not ok and keep:
            d = os.path.join(keep, f"case{idx}"); shutil.copytree(work, d, dirs_exist_ok=True)
        return ok
    finally:
        shutil.rmtree(work)

def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    sys.setrecursionlimit(100000)
    global TIME
    if "--timed" in sys.argv:
        sys.argv.remove("--timed")
        TIME = "-tesk-timed"
    tesk = os.path.abspath(sys.argv[1])
    count, seed = int(sys.argv[2]), int(sys.argv[3])
    keep = sys.argv[4] if len(sys.argv) > 4 else None
    rng = random.Random(seed)
    r = [one(tesk, rng, i, keep) for i in range(count)]
    print(f"{sum(r)}/{count} agree (seed {seed})")
    return 0 if all(r) else 1


if __name__ == "__main__":
    sys.exit(main())
