#!/usr/bin/python3
"""Receptiveness of random finite leaves: the BDD construction against the
quantifier-elimination one.

impl-diff's random leaves (with, now and then, an INVAR over the ports that
refuses some inputs) are checked by tesk_check_receptiveness twice: as
generated (all variables finite: existential abstraction on BDDs) and with an
extra integer variable that stays 0 and that no port reads (an infinite-state
machine: quantifier elimination and the SMT engines). Both machines have the
same runs over the ports, so the verdicts must agree (the second may bound:
BOUND OK where the first says OK). The elimination takes Booleans and
numbers only: a word it would have to eliminate ends the second check with
an error, counted apart.

Seeds 71303 to 71318 (finite and word, sizes 0 to 3, about 800
specifications): one leaf of seed 71307 (word, size 1, specification 19)
was receptive on BDDs and NOT OK through the elimination, which read an
assignment with a set in one branch only (case ... TRUE : {a, b}; esac) as
an equality; read as membership in every branch, the elimination then met
word comparisons among the values it keeps ("cannot evaluate"), which the
solver's models now decide. 0 wrong verdicts since; in word mode a few
leaves still end with an error (a word to eliminate). "Invalid model" from
the solver (seed 71316, size 1, specifications 6 and 32; 4 leaves in seeds
71400 to 71409, sizes 1 and 2) came from word comparisons the search took
for free propositions; none since the elimination keeps the bit-vector
theory on for formulas over words.

Seeds 347000 to 347034 (finite and word, sizes 0 to 3, 1,600
specifications): 0 disagreements; the elimination refused a word on 106
leaves.

Seeds 349904 (finite, 20 specifications), 349932 (finite, 60), 349953
(finite, --size 1, 60), 349913 (word, --size 1, 40), 349944 (word, 60)
and 349975 (word, --size 2, 40), each run by the release build and by a
clang build with the undefined-behaviour checks, outputs compared: 0
disagreements.

Not part of the test suite:

    bench/tesk/recept-diff.py TESK [--mode finite|word] [--count N] [--seed S] [--size Z] [--keep DIR]
"""
import argparse
import collections
import importlib
import os
import random
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
ed = importlib.import_module("engine-diff")
impl_diff = importlib.import_module("impl-diff")

VERDICT = re.compile(r"Checking receptiveness wrt to contract (\S+) \.\.\. .*?\[(OK|NOT OK|BOUND OK)\]",
                     re.S)


def twin(smv, name):
    """SMV with an idle integer variable in the leaf module."""
    head = f"MODULE {name}("
    at = smv.index(head)
    end = smv.index("\n", at) + 1
    return (smv[:end] + "VAR twin__z : integer;\nINIT twin__z = 0\nTRANS next(twin__z) = twin__z\n"
            + smv[end:])


def with_invar(smv, name, cond):
    head = f"MODULE {name}("
    at = smv.index(head)
    end = smv.index("\n", at) + 1
    return smv[:end] + f"INVAR {cond}\n" + smv[end:]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("tesk")
    p.add_argument("--mode", default="finite", choices=["finite", "word"])
    p.add_argument("--count", type=int, default=20)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--size", type=int, default=0)
    p.add_argument("--keep")
    args = p.parse_args()
    ed.grow(args.size)
    tesk = os.path.abspath(args.tesk)
    rng = random.Random(args.seed)
    tally = collections.Counter()
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            gen = ed.Generator(rng, args.mode, False, args.size)
            contracts = {name: gen.contract(ports, {q: ports[q] for q in inputs})
                         for name, (ports, inputs) in impl_diff.LEAVES.items()}
            system = gen.contract(ed.SYSTEM, {"x0": "bool", "x1": "enum"})
            kyv = impl_diff.specification(contracts, system, args.mode)
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            scripts = collections.defaultdict(str)
            files = {}
            for name, (ports, inputs) in impl_diff.LEAVES.items():
                impl = impl_diff.Implementation(rng, gen, args.mode, name, ports, inputs)
                smv = impl.smv
                if rng.random() < 0.5:
                    smv = with_invar(smv, name, impl_diff.smv_text(impl.condition()))
                for variant, text in (("b", smv), ("q", twin(smv, name))):
                    fname = f"{name}_{variant}.smv"
                    files[fname] = text
                    with open(os.path.join(work, fname), "w") as f:
                        f.write(text)
                    scripts[name] += (f"echo @@ {name} {variant}\n"
                               f"tesk_check_receptiveness -i s.kyv -I {fname} -c {name}\n")
            problems = []
            for name in impl_diff.LEAVES:
                try:
                    run = ed.run_script(tesk, work, "discrete", "r.cmd", scripts[name])
                except Exception as error:  # a timeout
                    problems.append(f"{name}: tesk: {error}")
                    continue
                out = run.stdout
                parts = dict((m.group(1), m.group(2)) for m in re.finditer(
                    r"^@@ \S+ (\S) *\n(.*?)(?=^@@ |\Z)", out, re.S | re.M))
                if run.returncode != 0:
                    # The elimination takes Booleans and numbers only: a
                    # word left to eliminate is refused (not a verdict).
                    if ("is neither Bool nor arithmetic" in run.stderr or
                            re.search(r"cannot evaluate \(`bv", run.stderr)):
                        tally["qe refuses a word"] += 1
                        continue
                    problems.append(f"{name}: status {run.returncode}: {run.stderr[-2000:]}")
                    continue
                b = dict(VERDICT.findall(parts.get("b", "")))
                q = dict(VERDICT.findall(parts.get("q", "")))
                if not b or not q:
                    problems.append(f"{name}: no verdict (bdd {b}, qe {q})")
                    continue
                for contract, vb in b.items():
                    vq = q.get(contract)
                    tally[f"bdd {vb}"] += 1
                    if vb == vq or (vb == "OK" and vq == "BOUND OK"):
                        if vq == "BOUND OK":
                            tally["qe BOUND OK"] += 1
                        continue
                    problems.append(f"{name}.{contract}: bdd {vb}, qe {vq}")
            if problems:
                failures += 1
                print(f"specification {n}:")
                for x in problems:
                    print("  " + x)
                if args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    with open(os.path.join(args.keep, f"r{args.seed}_{n}.kyv"), "w") as f:
                        f.write(kyv)
                    for fname, text in files.items():
                        with open(os.path.join(args.keep, f"r{args.seed}_{n}.{fname}"), "w") as f:
                            f.write(text)
            sys.stdout.flush()
    print(f"{args.count} specifications ({args.mode}), {dict(tally)}, {failures} with disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
