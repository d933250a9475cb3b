#!/usr/bin/env python3
"""The BDD engine on refinements whose contracts nest bounded operators,
beside IC3.

Regenerates specifications of engine-diff.py (with --wide) by mode, seed
and number, and runs tesk_check_refinement on each with -a bdd and -a ic3:
prints the CPU seconds of both and whether their verdict lines agree. The
default cases are three where the BDD engine did not end within two
minutes while IC3 answered in half a second: the expansions of the bounded
operators are chains of next and previous states, each over its own
monitor of a next() or an input, and those chains stood after the whole
model in the variable order, inside the block that dynamic reordering
leaves alone, so that the affinity grouping conjoined two clusters of
under a thousand nodes into one of 125,000. With the chains placed below
the variables they read (release build, CPU seconds): word 512 19 0.11
(IC3 0.56), word 605 13 asynchronous 1.6 (IC3 0.4). Finite 603 30
asynchronous then still ran past two minutes: its monitors of a stuttering
move and a port's next value (!b.stutter & next(a.o < 1)) sat together
between the stutter inputs at the top of the order and the ports at its
bottom, and the monitor of the until's other operand (b.stutter) apart from
its partner; one backward image grew to 134,000 nodes. With each monitor
below the deepest variable it reads and the two operands' monitors together
it takes 2.4 to 3.2 s (IC3 0.3), and word 605 13 asynchronous 3.2 to 4.6 s.

Not part of the test suite:

    bench/tesk/bounded-bdd.py build/release/tesk [MODE SEED N [async] ...]
"""
import importlib.util
import os
import random
import re
import sys
import tempfile

from teskrun import run_command

CASES = [("word", 512, 19, False), ("word", 605, 13, True), ("finite", 603, 30, True)]
LIMIT = 120


def engine_diff():
    here = os.path.dirname(os.path.abspath(__file__))
    spec = importlib.util.spec_from_file_location("engine_diff",
                                                  os.path.join(here, "engine-diff.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def specification(module, mode, seed, n, asynchronous):
    """Specification N of the run of engine-diff.py with that seed."""
    rng = random.Random(seed)
    for _ in range(n + 1):
        kyv = module.random_spec(rng, mode, asynchronous, True)[0]
    return kyv


def verdicts(run):
    return re.findall(r"Checking .*|\[(?:NOT OK|OK|BOUND OK|UNKNOWN)[^\]]*\]", run.stdout)


def cases(words):
    found = []
    while words:
        mode, seed, n = words[0], int(words[1]), int(words[2])
        words = words[3:]
        asynchronous = bool(words) and words[0] == "async"
        if asynchronous:
            words = words[1:]
        found.append((mode, seed, n, asynchronous))
    return found or CASES


def main():
    tesk = os.path.abspath(sys.argv[1])
    module = engine_diff()
    print(f"{'case':<24} {'bdd s':>8} {'ic3 s':>8}  verdicts")
    with tempfile.TemporaryDirectory() as work:
        for mode, seed, n, asynchronous in cases(sys.argv[2:]):
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(specification(module, mode, seed, n, asynchronous))
            found = {}
            for engine in ("bdd", "ic3"):
                command = f"tesk_check_refinement -i s.kyv -a {engine}"
                run, seconds = run_command(tesk, work, command, ["timeout", str(LIMIT)])
                found[engine] = (seconds, verdicts(run) if run.returncode == 0 else None)
            label = f"{mode} {seed} {n}{' async' if asynchronous else ''}"
            bdd, ic3 = found["bdd"], found["ic3"]
            if bdd[1] is None:
                agree = f"bdd did not end within {LIMIT} s"
            else:
                agree = "agree" if bdd[1] == ic3[1] else "DIFFER"
            print(f"{label:<24} {bdd[0]:>8.2f} {ic3[0]:>8.2f}  {agree}", flush=True)


if __name__ == "__main__":
    main()
