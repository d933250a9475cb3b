#!/usr/bin/python3
"""Compositional against monolithic verdicts of tesk_check_composite_impl
on random asynchronous compositions of two leaves with SMV
implementations.

Each leaf has one output 0..2 and a random implementation (a random
initial value, a random next value, or a choice of two, for each current
value); its contract and the system's are drawn from a small pool of
formulas over the outputs, the system's mostly built from the leaves'. A
compositional OK (the refinement is correct and each leaf satisfies its
contract on its own implementation) must come with a monolithic OK (the
system implementation composed from the leaves' files satisfies the
system's contract):

  - --fair: under tesk_async_fairness, any formula of the pool;
  - default: without fairness, safety formulas only;
  - --liveness: without fairness, any formula. A leaf may then stutter for
    ever, so that a leaf guarantee over a state (in the future x = 2),
    which the refinement carries to the composition unchanged and the leaf
    check verifies on the leaf alone, need not hold in the composition:
    such cases are printed as STARVED and counted, not failed.

Seeds 367806 to 367808 and 367814 to 367817 (--fair, bdd, 30 each),
367812 and 367813 (--fair, ic3 -k 30), 367809 to 367811 (safety, bdd):
360 compositions, 67 compositional OK, 0 with a monolithic NOT OK. Seeds
367818 to 367821 (--liveness, bdd): 120 compositions, 21 compositional
OK, 2 of them STARVED (a leaf starved at a value its guarantee leaves;
both OK under fairness).

--nested puts leaf a (and at random b) below a synchronous wrapper whose
contract is refined by the leaf's: the wrapper stutters as a whole. --reuse
also makes the system synchronous over that asynchronous part and a second
wrapper of the same leaf type, which never stutters, and adds that
wrapper's guarantee to the system's: the written system implementation must
read back with one module for the leaf type, and the copy outside the
asynchronous part must keep moving. Seeds 374401 to 374500 (--nested,
safety), 374501 to 374600 (--nested --fair), 374601 to 374700 (--reuse,
safety), 374701 to 374800 (--reuse --fair), 5 each, bdd; 374801 to 374850
(--nested --fair, ic3 -k 30, 3 each); 374901 to 375000 (--fair, 5 each):
2650 compositions, 486 compositional OK, 0 with a monolithic NOT OK, none
unread (before the reuse shape read back, each of its files stopped the
monolithic check). Seeds 374851 to 374900 (--reuse --liveness, 5 each): 250
compositions, 46 compositional OK, 5 STARVED (all OK under fairness).

Seeds 380531 to 380555 (release build), twice: 5 specifications each, in
turn plain, --fair, --nested, --reuse and --fair --nested, then 12 each
with the turn shifted by one: 0 problems in 410 specifications (the first
pass's first three seeds did not run).

Seeds 381151 to 381180 (release build): 5 specifications each, by seed
modulo 5 plain, --fair, --nested, --reuse and --fair --nested: 0
disagreements (with a --keep directory that did not exist yet, every
specification used to stop the script).

Seeds 381851 to 381880 (release build): 5 specifications each, by seed
modulo 5 plain, --fair, --nested, --reuse and --fair --nested; then 26 of
these seeds again (drawn at random before the campaign was stopped for
time, partly on the revision that switches BDD reordering on in hybrid
time), 8 each: 0 disagreements in 358 specifications.

Seeds 382551 to 382580 (release build): 5 specifications each, by seed
modulo 5 plain, --fair, --nested, --reuse and --fair --nested; then 10
each with the turn shifted by two: 0 disagreements in 450 specifications.

Seeds 383421 to 383450 (release build): 5 specifications each, by seed
modulo 5 plain, --fair, --nested, --reuse and --fair --nested; then 10
each with the turn shifted by one: 0 disagreements in 450 specifications.

Seeds 384366 to 384390 (release build): 5 specifications each, by seed
modulo 5 plain, --fair, --nested, --reuse and --fair --nested; then 10
each with the turn shifted by one: 0 disagreements in 375 specifications.

Seeds 385246 to 385270 (release build): 5 specifications each, by seed
modulo 5 plain, --fair, --nested, --reuse and --fair --nested; then 10
each with the turn shifted by one: 0 disagreements in 375 specifications.

Seeds 386603 to 386621 (release build): 10 specifications each, by seed
modulo 7 plain, --fair, --liveness, --algo ic3, --nested, --reuse and
--fair --nested; then 30 each with the turn shifted by one, 20 each
shifted by two and 10 each shifted by three; then 3 each of the seeds
ending in 5 (the first turn), 0 (the third) and 3 and 8 (the fourth) on
the sanitizer build: 0 problems in 1,330 specifications on the release
build and 24 on the sanitizer build.

Seeds 389121 to 389150 (release build): 10 specifications each, by seed
modulo 7 plain, --fair, --liveness, --algo ic3, --nested, --reuse and
--fair --nested; then 20 each with the turn shifted by one and 10 each
shifted by two; then the runs of 389122, 389125, 389129, 389132, 389135,
389139, 389142, 389145 and 389149 (one run in ten, the turns in rotation)
on the sanitizer build: 0 problems in 1,200 specifications on the release
build and 120 on the sanitizer build, no sanitizer report.

Not part of the test suite:

    bench/tesk/async-mono-diff.py TESK [--fair | --liveness] [--algo bdd|ic3]
                                  [--nested | --reuse]
                                  [--count N] [--seed S] [--keep DIR]

Seeds 389641 to 389650 (release build), --liveness, 10 cases each; then
389645 on the sanitizer build: 0 problems in 100 cases on the release build
and 10 on the sanitizer build, no sanitizer report.

Seeds 390441 to 390450 (release build), 10 cases each, by seed modulo 4
--fair --algo ic3 --nested, --liveness --reuse, --fair --reuse and
--liveness --algo ic3 --nested; then 390626 to 390630, 10 each, by seed
modulo 3 --fair --nested, --liveness --algo ic3 and --fair --algo ic3
--reuse; and 390445 on the sanitizer build: 0 problems in 150 cases on the
release build and 10 on the sanitizer build, no sanitizer report; one
STARVED, 390628 case 6 (--liveness, ic3).

Seeds 391041 to 391050 (release build), 10 cases each, by seed modulo 4
--fair --algo ic3 --nested, --liveness --reuse, --fair --reuse and
--liveness --algo ic3 --nested; and 391045 on the sanitizer build: 0
problems in 100 cases on the release build and 10 on the sanitizer build,
no sanitizer report.

Seeds 391141 to 391150 (release build), 10 cases each, by seed modulo 4
--fair --algo ic3 --nested, --liveness --reuse, --fair --reuse and
--liveness --algo ic3 --nested: 0 problems in 100 cases on the release
build.
"""
import argparse, os, random, re, subprocess, sys, tempfile

def leaf_guarantee(rng, v, safety):
    k, m = rng.randrange(3), rng.randrange(3)
    pool = [f"always ({v} != {k})", f"always ({v} = {k} implies next({v}) = {m})",
            f"always ({v} = {k} implies next({v}) != {m})", f"{v} = {k}", "true"]
    if not safety:
        pool += [f"always in the future ({v} = {k})", f"in the future always ({v} = {k})",
                 f"always ({v} = {k} implies in the future ({v} = {m}))", f"in the future ({v} = {k})"]
    return rng.choice(pool)

def smv(rng, name, v):
    init = rng.randrange(3)
    rows = []
    for x in range(3):
        if rng.random() < 0.25:
            a, b = rng.sample(range(3), 2)
            rows.append(f"{v} = {x} : {{{a}, {b}}};")
        else:
            rows.append(f"{v} = {x} : {rng.randrange(3)};")
    rows[-1] = "TRUE : " + rows[-1].split(" : ", 1)[1]
    return (f"MODULE {name}\nVAR {v} : 0..2;\nASSIGN\n  init({v}) := {init};\n"
            f"  next({v}) := case {' '.join(rows)} esac;\n"
            f"MODULE main\nVAR {name}_inst : {name};\nDEFINE {v} := {name}_inst.{v};\n")

def spec(rng, safety, nested=False, reuse=False):
    gs = {"A": leaf_guarantee(rng, "x", safety), "B": leaf_guarantee(rng, "y", safety)}
    # The system's guarantee over its own ports: one of a leaf's forms, or a
    # conjunction or disjunction of two.
    if rng.random() < 0.7:
        a = re.sub(r"\bx\b", "p", gs["A"])
        b = re.sub(r"\by\b", "q", gs["B"])
    else:
        a = leaf_guarantee(rng, "p", safety)
        b = leaf_guarantee(rng, "q", safety)
    sysg = rng.choice([a, f"({a}) and ({b})", f"({a}) or ({b})"])
    # Nested shapes: a leaf below a synchronous wrapper stutters with it;
    # with reuse, the system is synchronous over the asynchronous part and
    # another wrapper of the same leaf type, which never stutters.
    wrap = {"a": nested or reuse, "b": nested and rng.random() < 0.5}
    top = "Part" if reuse else "system"
    def sub(inst, leaf):
        return "W" + leaf if wrap[inst] else leaf
    text = f"""COMPONENT {top}
  INTERFACE
    OUTPUT PORT p: 0..2;
    OUTPUT PORT q: 0..2;
    CONTRACT c
      assume: true;
      guarantee: {sysg};
  ASYNC REFINEMENT
    SUB a : {sub("a", "La")};
    SUB b : {sub("b", "Lb")};
    CONNECTION p := a.x;
    CONNECTION q := b.y;
    CONTRACT c REFINEDBY a.k, b.k;
"""
    for inst, leaf, port in (("a", "La", "x"), ("b", "Lb", "y")):
        if wrap[inst]:
            text += f"""COMPONENT W{leaf}
  INTERFACE
    OUTPUT PORT {port}: 0..2;
    CONTRACT k
      assume: true;
      guarantee: {gs['A' if inst == 'a' else 'B']};
  REFINEMENT
    SUB t : {leaf};
    CONNECTION {port} := t.{port};
    CONTRACT k REFINEDBY t.k;
"""
    if reuse:
        steady = re.sub(r"\bx\b", "r", gs["A"])
        text += f"""COMPONENT system
  INTERFACE
    OUTPUT PORT p: 0..2;
    OUTPUT PORT q: 0..2;
    OUTPUT PORT r: 0..2;
    CONTRACT c
      assume: true;
      guarantee: ({sysg}) and ({steady});
  REFINEMENT
    SUB u : Part;
    SUB s : Steady;
    CONNECTION p := u.p;
    CONNECTION q := u.q;
    CONNECTION r := s.x;
    CONTRACT c REFINEDBY u.c, s.k;
COMPONENT Steady
  INTERFACE
    OUTPUT PORT x: 0..2;
    CONTRACT k
      assume: true;
      guarantee: {gs['A']};
  REFINEMENT
    SUB t : La;
    CONNECTION x := t.x;
    CONTRACT k REFINEDBY t.k;
"""
    return gs, text + f"""COMPONENT La
  INTERFACE
    OUTPUT PORT x: 0..2;
    CONTRACT k
      assume: true;
      guarantee: {gs['A']};
COMPONENT Lb
  INTERFACE
    OUTPUT PORT y: 0..2;
    CONTRACT k
      assume: true;
      guarantee: {gs['B']};
"""

def run(tesk, work, lines):
    with open(os.path.join(work, "s.cmd"), "w") as f:
        f.write("\n".join(lines + ["quit"]) + "\n")
    r = subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "s.cmd"], cwd=work,
                       stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
    return r.stdout + r.stderr

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tesk"); ap.add_argument("--seed", type=int, default=367801)
    ap.add_argument("--count", type=int, default=20); ap.add_argument("--fair", action="store_true")
    ap.add_argument("--liveness", action="store_true", help="any formula without fairness: disagreements counted, not failed")
    ap.add_argument("--algo", default="bdd"); ap.add_argument("--keep")
    ap.add_argument("--nested", action="store_true", help="leaves below synchronous wrappers")
    ap.add_argument("--reuse", action="store_true", help="a synchronous system over the asynchronous part and a wrapper of the same leaf")
    a = ap.parse_args()
    a.tesk = os.path.abspath(a.tesk)
    tally = {}
    bad = 0
    for n in range(a.count):
        rng = random.Random(a.seed * 1000 + n)
        gs, kyv = spec(rng, not (a.fair or a.liveness), a.nested, a.reuse)
        if a.keep:
            os.makedirs(a.keep, exist_ok=True)
        work = tempfile.mkdtemp(prefix="am.", dir=a.keep)
        open(os.path.join(work, "s.kyv"), "w").write(kyv)
        open(os.path.join(work, "a.smv"), "w").write(smv(rng, "La", "x"))
        open(os.path.join(work, "b.smv"), "w").write(smv(rng, "Lb", "y"))
        open(os.path.join(work, "m.txt"), "w").write("La a.smv\nLb b.smv\n")
        pre = ["set counter_examples 0", "set bmc_length 30"] + (["set tesk_async_fairness 1"] if a.fair else [])
        opt = f"-a {a.algo}" + (" -k 30" if a.algo == "ic3" else "")
        comp = run(a.tesk, work, pre + [f"tesk_check_composite_impl -i s.kyv -m m.txt -S implementation {opt}"])
        mono = run(a.tesk, work, pre + [f"tesk_check_composite_impl -i s.kyv -m m.txt -M -s sys.smv -S implementation -R {opt}"])
        refined = "Summary: everything is OK." in comp
        leaves = sorted(set(re.findall(r"Checking implementation of contract (L[ab]\.k) \.\.\. \[(.*?)\]", comp)))
        leaves = [v for _, v in leaves]
        m = re.findall(r"Checking implementation of contract system\.c \.\.\. .*?\[(.*?)\]", mono, re.S)
        if len(leaves) != 2 or len(m) != 1:
            print("UNREAD", work); bad += 1; continue
        c_ok = refined and leaves == ["OK", "OK"]
        key = ("comp OK" if c_ok else "comp not") + " / mono " + m[0]
        tally[key] = tally.get(key, 0) + 1
        if c_ok and m[0] != "OK" and a.liveness:
            print("STARVED", a.seed, n, work)
        if c_ok and m[0] != "OK" and not a.liveness:
            print("WRONG", a.seed, n, work); bad += 1
        elif a.keep is None:
            subprocess.run(["rm", "-rf", work])
    print(a.seed, a.count, "fair" if a.fair else ("liveness" if a.liveness else "safety"), a.algo,
          "reuse" if a.reuse else ("nested" if a.nested else "flat"), tally, bad, "problems")
    return 1 if bad else 0

sys.exit(main())
