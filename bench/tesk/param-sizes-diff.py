#!/usr/bin/python3
"""Arrays of parametric size over two integer parameters, against verdicts
known by construction and against the instantiated models.

Each case is a chain or a fan of r[S] leaves, S an expression over n and
m (n + m - 1, 2 * n - m, n * m, ...), under assumptions that bound n and
m and require S >= 1, so the corners of the two ranges can make S - 1
negative where no assignment does. Discrete leaves invert their input: a
chain refines y <-> x exactly when S is even, a fan never. Hybrid leaves
(hybrid) add at most 1 to their input's slope: the system assumes
der(x) <= 0 and guarantees der(y) <= K, which holds exactly when the
chain's S (a fan's 1) is at most K. With async the refinement is
asynchronous and the instances are the judges. For every case the region
of tesk_check_param_refinement must hold at exactly the configurations
that refine, the XML must carry the text's verdict and region, and
every configuration instantiated by tesk_instantiate_parametric_arch must
check to its verdict.

Seed 85122 (29 discrete cases): 8 checks failed with r[-1] (or r[-3])
undefined, the lowest corner of S - 1 being the unconditional branch of
the index case; mended, 0 wrong in seeds 85121 to 85124 (discrete, 55
cases), 85123 (hybrid, 25) and 85131 to 85132 (async, 24).

Not part of the test suite:

    bench/tesk/param-sizes-diff.py TESK SEED COUNT [hybrid] [async]

Seeds 86726 to 86740 (10 cases each, discrete, hybrid and async by seed
modulo 3): 6 cases stopped on the two runs' texts, whose regions named
the same values grouped otherwise (a second check in the same session
meets its counterexamples in another order); the runs are now compared
value by value: 0 disagreements, also in seeds 86726 to 86731 with
hybrid async (38 cases).

Seeds 87886 to 87900 (release build), 10 cases each by seed modulo 3
discrete, hybrid and async, then 20 each with the rotation shifted by
one, then 4 each of 87887 (hybrid) and 87888 (async) on the sanitizer
build: 0 disagreements in 451 cases.

Seeds 88181 to 88190 (release build), 10 cases each by seed modulo 3
discrete, hybrid and async, then 10 each with the rotation shifted by one:
0 disagreements in 200 cases.

Seeds 88421 to 88430 (release build), 10 cases each by seed modulo 3
discrete, hybrid and async, then 10 each with the rotation shifted by one:
0 disagreements in 198 cases (two draws without a configuration).

Seeds 88836 to 88850 (release build), 10 cases each by seed modulo 3
discrete, hybrid and async: 0 disagreements in 147 cases (three draws
without a configuration).

Seeds 89066 to 89080 (release build), 10 cases each by seed modulo 4
discrete, hybrid, async and hybrid async, then 20 each with the rotation
shifted by one, then 4 each of 89067 (hybrid), 89072 (async) and 89078
(discrete) on the sanitizer build: 0 disagreements in 457 cases (five
draws without a configuration).

Seeds 89526 to 89550 (release build), 10 cases each by seed modulo 4
discrete, hybrid, async and hybrid async, then 20 each with the rotation
shifted by one, then 30 each with it shifted by two, then 4 each of 89529
(hybrid), 89538 (async) and 89547 (hybrid async) on the sanitizer build:
0 disagreements in 1,500 cases (twelve draws without a configuration).

Seeds 89689 to 89710 (release build), 10 cases each by seed modulo 4
discrete, hybrid, async and hybrid async, then 30 each with the rotation
shifted by one, 20 each shifted by two and 10 each shifted by three; then
3 each of the seeds ending in 5 (the first turn), 0 (the third) and 3 and
8 (the fourth) on the sanitizer build: 0 disagreements in 1,530 cases on
the release build and 27 on the sanitizer build.

Seeds 89901 to 89925 (release build), 10 cases each by seed modulo 4
discrete, hybrid, async and hybrid async, then 20 each with the rotation
shifted by one; then 10 each of the seeds ending in 5 (the first turn) on
the sanitizer build: 0 disagreements in 744 cases on the release build
(six draws without a configuration) and 30 on the sanitizer build.

Seeds 90101 to 90125 (release build), 10 cases each by seed plus one modulo
4 (discrete, hybrid, async and hybrid async); then 10 each of 90101, 90111
and 90121 on the sanitizer build: 0 disagreements in 248 cases on the
release build (two draws without a configuration) and 30 on the sanitizer
build.

Seeds 90301 to 90325 (release build), 10 cases each by seed plus one modulo
4 (discrete, hybrid, async and hybrid async); then 10 each of 90305, 90315
and 90325 on the sanitizer build: 0 disagreements in 246 cases on the
release build (four draws without a configuration) and 30 on the sanitizer
build.

Seeds 90601 to 90625 (release build), 10 cases each by seed plus one modulo
4 (discrete, hybrid, async and hybrid async); then 10 of 90605 (hybrid) on
the sanitizer build: 0 disagreements in 246 cases on the release build
(four draws without a configuration) and 10 on the sanitizer build.

Seeds 90991 to 91010 (release build), 10 cases each by seed plus one modulo
4 (discrete, hybrid, async and hybrid async); then 10 each of 90995 and
91005 on the sanitizer build: 0 disagreements in 198 cases on the release
build (two draws without a configuration) and 20 on the sanitizer build, no
sanitizer report.

Seeds 91726 to 91740 (release build), 10 cases each by seed plus one
modulo 4 (discrete, hybrid, async and hybrid async); then 10 each of 91730
and 91740 on the sanitizer build: 0 disagreements in 147 cases on the
release build (three draws without a configuration) and 19 on the
sanitizer build, no sanitizer report.

Seeds 91793 to 91800 (release build), 10 cases each by seed plus one
modulo 4 (discrete, hybrid, async and hybrid async); then 10 of 91795 on
the sanitizer build: 0 disagreements in 79 cases on the release build (one
draw without a configuration) and 10 on the sanitizer build, no sanitizer
report.

Seeds 91955 to 91962 (release build), 10 cases each by seed plus one modulo
4 (discrete, hybrid, async and hybrid async): 0 disagreements in 77 cases
on the release build (three draws without a configuration).

Seeds 92361 to 92400 (release build), 10 cases each by seed plus one modulo
4 (discrete, hybrid, async and hybrid async), then 20 each with the
rotation shifted by three, then 10 each shifted by one; then 10 of 92395
on the sanitizer build: 0 disagreements in 1,581 cases on the release
build (19 draws without a configuration) and 9 on the sanitizer build, no
sanitizer report.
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
import xml.etree.ElementTree as ET
tesk = os.path.abspath(sys.argv[1]); seed = int(sys.argv[2]); count = int(sys.argv[3]); hybrid = "hybrid" in sys.argv; asyn = "async" in sys.argv
rng = random.Random(seed)
SIZES = ["n + m", "n + m - 1", "2 * n - m", "n * m", "m - n + 2", "n + 1", "(n + m) / 2 + 1", "n + 2 * m - 2"]
def spec(S, asm, hybrid, fan, k):
    if hybrid:
        ty, g = "continuous", f"always (der(y) <= {k})"
        a = "always (der(x) <= 0)"
        leaf = "COMPONENT Leaf\n  INTERFACE\n    INPUT PORT inp : continuous;\n    OUTPUT PORT outp : continuous;\n    CONTRACT k\n      assume: TRUE;\n      guarantee: always (der(outp) <= der(inp) + 1);\n"
    else:
        ty, g, a = "boolean", "always (y <-> x)", "TRUE"
        leaf = "COMPONENT Leaf\n  INTERFACE\n    INPUT PORT inp : boolean;\n    OUTPUT PORT outp : boolean;\n    CONTRACT k\n      assume: TRUE;\n      guarantee: always (outp <-> !inp);\n"
    conn = f"    CONNECTION r[i].inp := x for 0 <= i < {S};\n" if fan else (
        f"    CONNECTION r[0].inp := x;\n    CONNECTION r[i].inp := r[i - 1].outp for 1 <= i < {S};\n")
    return f"""COMPONENT system
  INTERFACE
    PARAMETER n : integer;
    PARAMETER m : integer;
    PARAMETER ASSUMPTIONS {asm};
    INPUT PORT x : {ty};
    OUTPUT PORT y : {ty};
    CONTRACT c
      assume: {a};
      guarantee: {g};
  REFINEMENT
    SUB r : array ({S}) of Leaf;
{conn}    CONNECTION y := r[{S} - 1].outp;
    CONTRACT c REFINEDBY r[i].k for 0 <= i < {S};

{leaf}""".replace("  REFINEMENT", "  ASYNC REFINEMENT" if asyn else "  REFINEMENT")
def size(S, n, m):
    return eval(S.replace("/", "//"), {"n": n, "m": m})
def region(text, n, m):
    e = re.sub(r"!(?!=)", " not ", text); e = re.sub(r"(?<![<>!=])=(?!=)", "==", e)
    e = e.replace("&", " and ").replace("|", " or ").replace("/", "//")
    return bool(eval(e, {"n": n, "m": m, "TRUE": True, "FALSE": False}))
VERD = re.compile(r'implementation of "c"\.\.\. \[(OK|NOT OK|BOUND OK)\]\n(?:\s*\[OK with the following assumption \'(.*?)\'\]\n)?')
bad = 0; runs = 0
for case in range(count):
    S = rng.choice(SIZES); fan = rng.random() < 0.4; k = rng.randint(0, 4)
    nl, nh = sorted(rng.sample(range(0, 5), 2)); ml, mh = sorted(rng.sample(range(0, 5), 2))
    asm = f"n >= {nl} & n <= {nh} & m >= {ml} & m <= {mh} & {S} >= 1"
    if rng.random() < 0.3: asm += rng.choice([" & n != m", " & n + m <= 5", " & m <= n"])
    cfg = [(n, m) for n in range(nl, nh + 1) for m in range(ml, mh + 1)
           if region(asm, n, m)]
    if not cfg: continue
    def holds(n, m):
        s = size(S, n, m)
        if hybrid: return (1 if fan else s) <= k
        return (s % 2 == 0) if not fan else False
    w = tempfile.mkdtemp()
    open(w + "/s.kyv", "w").write(spec(S, asm, hybrid, fan, k))
    cmd = "set counter_examples 0\ntesk_check_param_refinement -i s.kyv\nreset\nset counter_examples 0\ntesk_check_param_refinement -i s.kyv -f xml -o r.xml\nreset\n"
    for (n, m) in cfg:
        cmd += f"tesk_instantiate_parametric_arch -i s.kyv -p \"n = {n}, m = {m}\" -o i.kyv\nreset\necho INST {n} {m}\ntesk_check_refinement -i i.kyv\nreset\n"
    open(w + "/r.cmd", "w").write(cmd + "quit\n")
    dom = [] if hybrid else ["-tesk-discrete-time"]
    r = subprocess.run([tesk, "-quiet", *dom, "-source", "r.cmd"], cwd=w, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    runs += 1
    probs = []
    parts = r.stdout.split("\nINST ")
    if asyn:
        inst = {}
        for p in parts[1:]:
            n, m = map(int, p.split("\n")[0].split())
            got = re.search(r'implementation of "c"\.\.\. \[([A-Z ]+?)[\],]', p)
            inst[(n, m)] = bool(got) and got.group(1) in ("OK", "BOUND OK")
        holds = lambda n, m: inst.get((n, m))
    vs = VERD.findall(parts[0])
    if len(vs) != 2: probs.append(f"verdicts {vs} status {r.returncode} {r.stderr.strip().splitlines()[-3:]}")
    else:
        # The two runs may find their counterexamples in another order and
        # so group the failing values differently: they must agree on every
        # configuration, not in their text.
        if vs[0][0] != vs[1][0] or any(
                region(vs[0][1], n, m) != region(vs[1][1], n, m)
                for (n, m) in cfg if vs[0][1] and vs[1][1]):
            probs.append("text runs differ")
        verdict, valid = vs[1]
        for (n, m) in cfg:
            h = holds(n, m)
            got = True if verdict in ("OK", "BOUND OK") else (region(valid, n, m) if valid else False)
            if got != h: probs.append(f"region at n={n},m={m}: {got}, holds {h}")
        try:
            v = next(ET.parse(w + "/r.xml").getroot().iter("Value"))
            if v.get("Summary") != verdict or (verdict == "NOT OK" and v.get("Valid") != valid): probs.append("xml differs")
        except Exception as e: probs.append(f"xml {e}")
    for p in parts[1:]:
        n, m = map(int, p.split("\n")[0].split())
        got = re.search(r'implementation of "c"\.\.\. \[([A-Z ]+?)[\],]', p)
        g = got.group(1) if got else "none"
        if (g in ("OK", "BOUND OK")) != holds(n, m): probs.append(f"inst {n},{m}: {g} holds {holds(n, m)}")
    shutil.rmtree(w) if not probs else None
    if probs:
        bad += 1; print(f"case {case}: S={S} fan={fan} k={k} asm={asm} dir={w}\n  " + "\n  ".join(probs[:6]))
print(f"seed {seed} {'hybrid' if hybrid else 'discrete'}: {runs} cases, {bad} bad")
sys.exit(1 if bad else 0)
