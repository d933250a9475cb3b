#!/usr/bin/python3
"""Anonymized specifications against the ones they were written from.

engine-diff's random specifications are rewritten by
tesk_write_anonymized_models (every name replaced, every formula printed
again); the anonymized copy must read back and give, check by check in the
same order, the verdicts of the original: the refinement check and the
validation properties with the mode's reference engine (BDDs over finite
ports and words, IC3 over integers and reals; hybrid time for "hybrid").
The map written beside the copy must name every component, port and
contract of the original once.

Not part of the test suite:

    bench/tesk/anon-diff.py TESK [--mode finite|word|integer|real|hybrid] [--wide]
                            [--async] [--signed] [--count N] [--seed S] [--size Z]
                            [--keep DIR]
"""
import argparse
import collections
import importlib.util
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile


def load(name):
    here = os.path.dirname(os.path.abspath(__file__))
    loader = importlib.util.spec_from_file_location(name.replace("-", "_"),
                                                    os.path.join(here, name + ".py"))
    module = importlib.util.module_from_spec(loader)
    loader.loader.exec_module(module)
    return module


ed = load("engine-diff")


def run(tesk, work, script, hybrid):
    with open(os.path.join(work, "t.cmd"), "w") as f:
        f.write("set on_failure_script_quits 1\n" + script + "quit\n")
    domain = [] if hybrid else ["-tesk-discrete-time"]
    return subprocess.run([tesk, "-quiet", *domain, "-source", "t.cmd"], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)


def answers(tesk, work, name, engine, hybrid):
    """The ordered verdicts of the refinement and validation checks of NAME, or an error."""
    for out in ("r.xml", "v.xml"):
        if os.path.exists(os.path.join(work, out)):
            os.remove(os.path.join(work, out))
    done = run(tesk, work,
               f"tesk_check_refinement -i {name} -a {engine} -f xml_no_text -o r.xml\nreset\n"
               f"tesk_check_validation_prop -i {name} -a {engine} -f xml_no_text -o v.xml\n",
               hybrid)
    if done.returncode != 0 or not all(os.path.exists(os.path.join(work, o))
                                       for o in ("r.xml", "v.xml")):
        return f"checks of {name} failed (status {done.returncode}):\n{done.stderr[-2000:]}"
    refinement = list(ed.verdicts(os.path.join(work, "r.xml"))[0].items())
    validation = list(ed.validation_verdicts(os.path.join(work, "v.xml"))[0].items())
    return refinement, validation


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--mode", default="finite",
                        choices=["finite", "word", "integer", "real", "hybrid"])
    parser.add_argument("--wide", action="store_true")
    parser.add_argument("--async", dest="asynchronous", action="store_true")
    parser.add_argument("--signed", action="store_true")
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--size", type=int, default=0)
    parser.add_argument("--keep")
    args = parser.parse_args()
    ed.SIGNED = args.signed
    ed.grow(args.size)
    tesk = os.path.abspath(args.tesk)
    engine = "ic3" if args.mode in ("integer", "real") else "bdd"
    hybrid = args.mode == "hybrid"
    rng = random.Random(args.seed)
    tally = collections.Counter()
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            kyv = ed.random_spec(rng, args.mode, args.asynchronous, args.wide, args.size)[0]
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            for old in ("s_anonymous.kyv", "map.txt"):
                if os.path.exists(os.path.join(work, old)):
                    os.remove(os.path.join(work, old))
            problems = []
            done = run(tesk, work, "tesk_write_anonymized_models -i s.kyv -d map.txt\n", hybrid)
            if done.returncode != 0 or not os.path.exists(os.path.join(work, "s_anonymous.kyv")):
                problems.append(f"anonymization failed (status {done.returncode}):\n"
                                f"{done.stderr[-2000:]}")
            else:
                original = answers(tesk, work, "s.kyv", engine, hybrid)
                anonymous = answers(tesk, work, "s_anonymous.kyv", engine, hybrid)
                if isinstance(original, str) or isinstance(anonymous, str):
                    problems += [a for a in (original, anonymous) if isinstance(a, str)]
                else:
                    for what, a, b in zip(("refinement", "validation"), original, anonymous):
                        tally[f"{what} checks"] += len(a)
                        if [v for _, v in a] != [v for _, v in b]:
                            problems.append(f"{what}: original {a}, anonymized {b}")
                with open(os.path.join(work, "map.txt")) as f:
                    mapped = [line.strip().split(":")[0] for line in f
                              if ":" in line and not line.startswith("ORIGINAL")]
                repeated = [name for name, k in collections.Counter(mapped).items() if k > 1]
                if repeated:
                    problems.append(f"the map names {repeated} more than once")
            if problems:
                failures += 1
                print(f"specification {n} (seed {args.seed}): " + "\n".join(problems))
                print(kyv)
                if args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    shutil.copy(os.path.join(work, "s.kyv"), os.path.join(
                        args.keep, f"anon-{args.mode}-{args.seed}-{n}.kyv"))
            print(f"done {n}: {len(problems)} problems", flush=True)
    print(f"{args.count} specifications ({args.mode}{', wide' if args.wide else ''}"
          f"{', async' if args.asynchronous else ''}), {dict(tally)}, {failures} with disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
