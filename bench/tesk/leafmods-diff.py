#!/usr/bin/python3
"""Leaf checks against the checks of the written system, on leaves whose
implementation files have modules of their own.

A random system of two or three leaves, each with a Boolean input i and
output o, and a random contract k (an assumption over i, a guarantee over
i and o). Each leaf's file (SMV in discrete time, zemo in hybrid time, in
the current or the old format) has one to three modules besides the
leaf's: each with a parameter, a state bit (with --clocks, in hybrid time,
sometimes a clock) and a define, some instantiating an earlier one, named
from a small pool that the other files share and that holds the leaves'
names too (in the old format also the leaf's own name). The modules of
one name differ from file to file.

The system feeds each leaf an input of its own and shows its output, and
has a contract c<n> for each leaf: the leaf's contract over the system's
ports, refined by it. The leaves' modules are total and the leaves share
no signal, so system.c<n> holds on the written system (-M) exactly when
leaf n's k holds on its own file; the check through one contract (-C)
must give that leaf's verdict too. Verdicts other than OK and NOT OK do
not count; a run that fails or prints an error does.

With --async the system's refinement is asynchronous, where a leaf's
verdict is no reference: each leaf is also written with its modules
inline (their variables and defines in the leaf's own module, named
h0_s, h0_v and the like), and -M on the files must agree with -M on the
inline leaves, whose stuttering keeps the modules' state by the leaf's
own frame condition.

Seeds 379401 to 379700, without --clocks (a build before each file's
modules were renamed apart disagreed or failed on 10 of the first 20): 0
problems; 742 verdicts of -M, all decided. With --clocks, seeds 379401 to
379700 and again 379401 to 379500 (the second run listing the pairs one
check decided): 0 problems; of 986 verdicts, 252 BOUNDED OK, and every
pair decided on one side only was -M BOUNDED OK against a leaf's NOT OK.
Those systems have a clock that is never set back and compared with a
constant: the engines find no lasso on which time passes with it (a leaf
with such a clock alone answers BOUNDED OK as well), and so none for any
contract of the system that holds it.

With --async, seeds 379401 to 379700: 0 problems, 742 verdicts of -M, all
decided. The check is weak there: with the modules' frame condition left
out (their state moving while the leaf stutters) seeds 379401 to 379440
still agreed, as few random contracts read a module's state through a
step the leaf stutters; tests/regress/tesk/implementation/
async_leaf_modules does.

Seeds 380321 to 380340 (plain), 380341 to 380360 (--clocks) and 380361
to 380380 (--async), release build, twice: 3 systems each, then 8 each:
0 problems in 660 systems.

Seeds 381061 to 381080 (plain), 381081 to 381100 (--clocks) and 381101 to
381120 (--async), release build: 20 systems each: 0 problems in 1,200
systems.

Seeds 381761 to 381780 (plain), 381781 to 381800 (--clocks) and 381801 to
381820 (--async), release build: 20 systems each; then 54 of these seeds
again (drawn at random before the campaign was stopped for time, partly on
the revision that switches BDD reordering on in hybrid time), 30 each: 0
problems in 2,820 systems.

Seeds 382461 to 382480 (plain), 382481 to 382500 (--clocks) and 382501 to
382520 (--async), release build: 20 systems each; then 40 each: 0
problems in 3,600 systems.

Seeds 382821 to 382830 (plain) and 382831 to 382840 (--clocks), release
build: 20 systems each; then 40 each: 0 problems in 1,200 systems; 345
pairs undecided, all with --clocks, and every pair listed -M BOUNDED OK
against a leaf's NOT OK.

Seeds 383361 to 383370 (plain), 383371 to 383380 (--clocks) and 383381 to
383390 (--async), release build: 20 systems each; then 40 each: 0
problems in 1,800 systems; 239 pairs undecided, all with --clocks, and
every pair listed -M BOUNDED OK against a leaf's NOT OK.

Seeds 383767 to 383800 (release build): 3 systems each, --clocks for the
odd seeds, plain for the even; then 6 each, --clocks for the even seeds:
0 problems in 306 systems; 87 pairs undecided, all with --clocks, and
every pair listed -M BOUNDED OK against a leaf's NOT OK.

Seeds 384291 to 384335 (release build): 4 systems each, by seed modulo 3
plain, --clocks and --async; then 8 each with the turn shifted by one: 0
problems in 540 systems; 106 pairs undecided, all with --clocks, each with
-M BOUNDED OK.

Seeds 385351 to 385375 (release build): 4 systems each, by seed modulo 3
plain, --clocks and --async; then 8 each with the turn shifted by one: 0
problems in 300 systems; 74 pairs undecided, all with --clocks, each with

Seeds 385031 to 385055 (release build): 4 systems each, by seed modulo 3
plain, --clocks and --async; then 8 each with the turn shifted by one: 0
problems in 300 systems; 37 pairs undecided, all with --clocks, each with
-M BOUNDED OK.

Seeds 386209 to 386226 (release build): 4 systems each, by seed modulo 3
plain, --clocks and --async; then 8 each with the turn shifted by one: 0
problems in 216 systems.

Seeds 386470 to 386488 (release build), one system a seed and run, four
times, by seed modulo 4 plain, --clocks, --async and --clocks --async, the
turn shifted by one more each time, so that every seed ran with each set;
then one each of the seeds ending in 5 (the first turn), 0 (the third) and
3 and 8 (the fourth) on the sanitizer build: 0 problems in 76 systems on
the release build and 8 on the sanitizer build.

Seeds 387061 to 387100 (release build): 4 systems each, by seed modulo 4
plain, --clocks, --async and --clocks --async; then 8 each with the turn
shifted by one; then 4 each of the seeds ending in 5 (the first turn) on
the sanitizer build: 0 problems in 480 systems on the release build and
16 on the sanitizer build; 120 pairs undecided, all with --clocks, each
with -M BOUNDED OK.

Seeds 387461 to 387500 (release build): 4 systems each, by seed plus one
modulo 4 plain, --clocks, --async and --clocks --async; then 4 each of
387465 and 387485 on the sanitizer build: 0 problems in 160 systems on the
release build and 8 on the sanitizer build; 38 pairs undecided, all with
--clocks.

Seeds 387761 to 387790 (release build): 4 systems each, by seed plus one
modulo 4 plain, --clocks, --async and --clocks --async; then 4 each of
387765, 387775 and 387785 on the sanitizer build: 0 problems in 120 systems
on the release build and 12 on the sanitizer build; 39 pairs undecided, all
with --clocks.

Seeds 388371 to 388395 (release build): 4 systems each, by seed plus one
modulo 4 plain, --clocks, --async and --clocks --async; then 4 each of
388375, 388385 and 388395 on the sanitizer build: 0 problems in 100 systems
on the release build and 12 on the sanitizer build; 24 pairs undecided, all
with --clocks.

Seeds 389321 to 389330 (release build): 4 systems each, by seed plus one
modulo 4 plain, --clocks, --async and --clocks --async; then 4 of 389325 on
the sanitizer build: 0 problems in 40 systems on the release build and 4 on
the sanitizer build, no sanitizer report; 14 pairs undecided, all with
--clocks.

Not part of the test suite:

    bench/tesk/leafmods-diff.py TESK [--count N] [--seed S] [--keep DIR] [--clocks]
                                [--async]

Seeds 389601 to 389610 (release build), --clocks, 5 systems each; then
389605 on the sanitizer build: 0 with problems in 50 systems on the release
build and 5 on the sanitizer build, no sanitizer report.

Seeds 390391 to 390400 (release build), --async, 5 systems each, --clocks
on odd seeds; then 390616 to 390620, 8 each without --async, --clocks on
odd seeds; and 390395 on the sanitizer build: 0 with problems in 90
systems on the release build and 5 on the sanitizer build, no sanitizer
report.

Seeds 390999 to 391008 (release build), 5 systems each, --async on odd
seeds, --clocks on seeds 0 and 1 modulo 4; and 391003 on the sanitizer
build: 0 with problems in 50 systems on the release build and 5 on the
sanitizer build, no sanitizer report.

Seeds 391211 to 391220 (release build), 5 systems each, --async on odd
seeds, --clocks on seeds 0 and 1 modulo 4: 0 with problems in 50 systems on
the release build.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

LEAF_NAMES = ["Lo", "Hi", "Half", "Cell"]
HELPER_NAMES = ["Half", "Cell", "Ctr", "Lo", "Hi"]


def expr(rng, names, depth=2, iff="="):
    """A random Boolean expression over NAMES; IFF is the connective of
    equivalence ("=" in the models, "<->" in the contract language)."""
    if depth == 0 or rng.random() < 0.35:
        atom = rng.choice(names + ["TRUE", "FALSE"] if rng.random() < 0.1 else names)
        return atom if rng.random() < 0.7 else f"(!{atom})"
    op = rng.choice(["&", "|", "xor", "->", iff])
    return f"({expr(rng, names, depth - 1, iff)} {op} {expr(rng, names, depth - 1, iff)})"


def formula(rng, names, hybrid, depth=2):
    """A random temporal formula of the contract language over NAMES."""
    if depth == 0 or rng.random() < 0.25:
        return expr(rng, names, 1, "<->")
    unary = ["always", "in the future", "never"] + ([] if hybrid else ["then"])
    pick = rng.random()
    if pick < 0.5:
        return f"{rng.choice(unary)} ({formula(rng, names, hybrid, depth - 1)})"
    op = rng.choice(["&", "|", "->", "until", "releases"])
    return f"({formula(rng, names, hybrid, depth - 1)} {op} {formula(rng, names, hybrid, depth - 1)})"


def helpers(rng, leaf, leaves, old, clocks):
    """The modules of a leaf's file besides its own: (name, text) in the
    order the leaf may instantiate them."""
    pool = [n for n in HELPER_NAMES if n != leaf or old]
    pool += [n for n in leaves if n not in pool and (n != leaf or old)]
    names = rng.sample(pool, rng.randint(1, min(3, len(pool))))
    out = []
    for n, name in enumerate(names):
        sub = names[rng.randrange(n)] if n > 0 and rng.random() < 0.5 else None
        own = ["a", "s"] + (["c.v"] if sub else [])
        # With clocks: a clock that time moves at rate 1 or 2, kept or set
        # back to 0 by the discrete steps, compared in the define.
        clock = clocks and rng.random() < 0.5
        text = f"MODULE {name}(a)\nVAR\n  s : boolean;\n"
        if clock:
            text += "  x : continuous;\n"
            own.append(f"(x < {rng.choice([1, 2, 3])})")
        c_actual = None
        if sub:
            c_actual = rng.choice(['a', 's'])
            text += f"  c : {sub}({c_actual});\n"
        init, trans = rng.choice(['TRUE', 'FALSE']), expr(rng, own)
        text += f"INIT s = {init}\nTRANS next(s) = {trans}\n"
        if clock:
            clock = (rng.choice(['x', '0']), rng.choice([1, 2]))
            text += (f"INIT x = 0\nTRANS next(x) = {clock[0]}\n"
                     f"FLOW der(x) = {clock[1]}\n")
        define = expr(rng, own)
        text += f"DEFINE v := {define};\n"
        out.append((name, text, Helper(text, sub, c_actual, init, trans, clock, define)))
    return out


class Helper:
    """A module of a leaf's file as drawn, to be written inline too."""

    def __init__(self, text, sub, c_actual, init, trans, clock, define):
        self.text, self.sub, self.c_actual = text, sub, c_actual
        self.init, self.trans, self.clock, self.define = init, trans, clock, define


def inline(mods, name, prefix, actual):
    """The declarations and constraints of an instance PREFIX of module NAME
    with parameter ACTUAL written into the leaf's own module: its names
    become PREFIX_s and the like, its define PREFIX_v."""
    h = mods[name]
    names = {"a": f"({actual})", "s": f"{prefix}_s", "c.v": f"{prefix}_c_v", "x": f"{prefix}_x"}

    def sub(e):
        return re.sub(r"\bc\.v\b|\b[asx]\b", lambda m: names[m.group(0)], e)

    decls = [f"  {prefix}_s : boolean;\n"] + ([f"  {prefix}_x : continuous;\n"] if h.clock else [])
    rules = [f"INIT {prefix}_s = {h.init}\n", f"TRANS next({prefix}_s) = {sub(h.trans)}\n"]
    if h.clock:
        rules += [f"INIT {prefix}_x = 0\n", f"TRANS next({prefix}_x) = {sub(h.clock[0])}\n",
                  f"FLOW der({prefix}_x) = {h.clock[1]}\n"]
    rules.append(f"DEFINE {prefix}_v := {sub(h.define)};\n")
    if h.sub:
        d, r = inline(mods, h.sub, f"{prefix}_c", sub(h.c_actual))
        decls, rules = decls + d, rules + r
    return decls, rules


def leaf_file(rng, leaf, leaves, old, hybrid, clocks):
    mods = helpers(rng, leaf, leaves, old, hybrid and clocks)
    used = rng.sample(mods, rng.randint(1, len(mods)))
    insts = [(f"h{n}", name) for n, (name, _, _) in enumerate(used)]
    # An old-format "main" with one instance of a module named like the
    # leaf reads as the current format: such a module has two.
    if old and len(insts) == 1 and insts[0][1] == leaf:
        insts.append(("h1", leaf))
    actuals = [rng.choice(["i", "o"]) for _ in insts]
    names = ["i", "o"] + [f"{h}.v" for h, _ in insts]
    # o starts from names that do not read o: an initial condition over o
    # itself may have no solution, and the leaf no run.
    first = ["i"] + [f"{h}.v" for (h, _), a in zip(insts, actuals) if a == "i"]
    rules = f"INIT o = {expr(rng, first, 1)}\nTRANS next(o) = {expr(rng, names)}\n"
    texts = []
    for flat in (False, True):
        body = "VAR\n" + ("  i : boolean;\n" if old else "") + "  o : boolean;\n"
        if flat:
            table = {name: h for name, _, h in mods}
            decls, more = [], []
            for (h, name), a in zip(insts, actuals):
                d, r = inline(table, name, h, a)
                decls, more = decls + d, more + r
            body += "".join(decls) + re.sub(r"\b(h\d)\.v\b", r"\1_v", rules) + "".join(more)
        else:
            body += "".join(f"  {h} : {name}({a});\n" for (h, name), a in zip(insts, actuals))
            body += rules + "".join(t for _, t, _ in mods)
        texts.append(frame(leaf, body, old, hybrid))
    return texts


def frame(leaf, body, old, hybrid):
    """The leaf's file around the body of its module (and its own modules)."""
    if old:
        text = "MODULE main\n" + body
    elif hybrid:
        text = (f"MODULE main\nVAR\n  {leaf}_inst : {leaf};\n"
                f"MODULE {leaf}\nVAR\n  i : boolean;\n" + body[4:])
    else:
        text = (f"MODULE {leaf}(i)\n" + body +
                f"MODULE main\nVAR\n  i : boolean;\n  {leaf}_inst : {leaf}(i);\n"
                f"DEFINE o := {leaf}_inst.o;\n")
    return text


def system(rng, leaves, hybrid, asynchronous=False):
    contracts = []
    text = "COMPONENT system\n  INTERFACE\n"
    for n in range(len(leaves)):
        text += f"    INPUT PORT x{n}: boolean;\n    OUTPUT PORT y{n}: boolean;\n"
    for n in range(len(leaves)):
        assume = expr(rng, ["i"], 1, "<->") if rng.random() < 0.3 else "TRUE"
        if assume != "TRUE":
            assume = f"always ({assume})"
        guarantee = formula(rng, ["i", "o"], hybrid)
        contracts.append((assume, guarantee))

    def over(f, n):
        return re.sub(r"\bi\b", f"x{n}", re.sub(r"\bo\b", f"y{n}", f))

    for n, (assume, guarantee) in enumerate(contracts):
        text += (f"    CONTRACT c{n}\n      assume: {over(assume, n)};\n"
                 f"      guarantee: {over(guarantee, n)};\n")
    text += ("  ASYNC REFINEMENT\n" if asynchronous else "  REFINEMENT\n")
    for n, leaf in enumerate(leaves):
        text += (f"    SUB u{n} : {leaf};\n    CONNECTION u{n}.i := x{n};\n"
                 f"    CONNECTION y{n} := u{n}.o;\n")
    for n in range(len(leaves)):
        text += f"    CONTRACT c{n} REFINEDBY u{n}.k;\n"
    for n, leaf in enumerate(leaves):
        assume, guarantee = contracts[n]
        text += (f"COMPONENT {leaf}\n  INTERFACE\n    INPUT PORT i: boolean;\n"
                 f"    OUTPUT PORT o: boolean;\n    CONTRACT k\n"
                 f"      assume: {assume};\n      guarantee: {guarantee};\n")
    return text


TALLY = {}
VERDICT = re.compile(r"Checking implementation of contract (\S+) \.\.\. \[([A-Z ]+)\]")


def run(tesk, work, lines, hybrid):
    with open(os.path.join(work, "run.cmd"), "w") as f:
        f.write("set on_failure_script_quits 1\nset counter_examples 0\n" + "\n".join(lines) +
                "\nquit\n")
    args = [tesk, "-quiet"] + ([] if hybrid else ["-tesk-discrete-time"]) + ["-source", "run.cmd"]
    try:
        done = subprocess.run(args, cwd=work, capture_output=True, text=True, timeout=300,
                              stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None, "time-out"
    verdicts = VERDICT.findall(done.stdout)
    trouble = done.returncode != 0 or re.search(r"rror|aborting|runtime error|Sanitizer",
                                                done.stderr)
    return verdicts, done.stderr if trouble else None


def decided(v):
    return v if v in ("OK", "NOT OK") else None


def draw(seed):
    """A seed's generator, time domain, file format, leaves, file extension
    and scratch directory."""
    rng = random.Random(seed)
    hybrid = rng.random() < 0.5
    old = rng.random() < 0.5
    leaves = rng.sample(LEAF_NAMES, rng.randint(2, 3))
    ext = "zemo" if hybrid else "smv"
    return rng, hybrid, old, leaves, ext, tempfile.mkdtemp(prefix=f"leafmods-{seed}-")


def one_async(tesk, seed, keep, clocks):
    """The asynchronous systems: -M on the leaves' files against -M on the
    same leaves with their modules written inline."""
    rng, hybrid, old, leaves, ext, work = draw(seed)
    with open(os.path.join(work, "sys.kyv"), "w") as f:
        f.write(system(rng, leaves, hybrid, True))
    with open(os.path.join(work, "map.txt"), "w") as f, \
         open(os.path.join(work, "flat_map.txt"), "w") as g:
        for leaf in leaves:
            own, flat = leaf_file(rng, leaf, leaves, old, hybrid, clocks)
            for m, text, tag in ((f, own, ""), (g, flat, "_flat")):
                m.write(f"{leaf} {leaf.lower()}{tag}.{ext}\n")
                with open(os.path.join(work, f"{leaf.lower()}{tag}.{ext}"), "w") as out:
                    out.write(text)
    fmt = ["set tesk_old_smv_format 1"] if old else []
    problems = []
    results = []
    for m in ("map.txt", "flat_map.txt"):
        verdicts, err = run(tesk, work, fmt + [
            f"tesk_check_composite_impl -i sys.kyv -m {m} -M -s whole_{m}.{ext} -R"], hybrid)
        if err:
            problems.append(f"-M with {m}: {err.strip()[:300]}")
        results.append(dict(verdicts or []))
    undecided = 0
    for name, v in results[0].items():
        TALLY[v] = TALLY.get(v, 0) + 1
        flat = results[1].get(name)
        if decided(v) and decided(flat) and v != flat:
            problems.append(f"{name}: -M {v}, inline {flat}")
        undecided += not (decided(v) and decided(flat))
    if not problems and (len(results[0]) != len(leaves) or len(results[1]) != len(leaves)):
        problems.append(f"verdicts missing: {results}")
    if problems and keep:
        shutil.copytree(work, os.path.join(keep, str(seed)), dirs_exist_ok=True)
    shutil.rmtree(work)
    return hybrid, old, problems, undecided


def one(tesk, seed, keep, clocks):
    rng, hybrid, old, leaves, ext, work = draw(seed)
    with open(os.path.join(work, "sys.kyv"), "w") as f:
        f.write(system(rng, leaves, hybrid))
    with open(os.path.join(work, "map.txt"), "w") as f:
        for leaf in leaves:
            f.write(f"{leaf} {leaf.lower()}.{ext}\n")
            with open(os.path.join(work, f"{leaf.lower()}.{ext}"), "w") as g:
                g.write(leaf_file(rng, leaf, leaves, old, hybrid, clocks)[0])
    fmt = ["set tesk_old_smv_format 1"] if old else []
    pick = rng.randrange(len(leaves))
    problems = []
    per_leaf, err = run(tesk, work, fmt + ["tesk_check_composite_impl -i sys.kyv -m map.txt -R"],
                        hybrid)
    if err:
        problems.append(f"leaf checks: {err.strip()[:300]}")
    whole, err = run(tesk, work, fmt + [
        f"tesk_check_composite_impl -i sys.kyv -m map.txt -M -s whole.{ext} -R"], hybrid)
    if err:
        problems.append(f"-M: {err.strip()[:300]}")
    through, err = run(tesk, work, fmt + [
        f"tesk_check_composite_impl -i sys.kyv -m map.txt -R -C c{pick}"], hybrid)
    if err:
        problems.append(f"-C: {err.strip()[:300]}")
    leaf_verdict = {}
    for name, v in per_leaf or []:
        leaf_verdict[name.split(".")[0]] = v
    undecided = 0
    for _, v in whole or []:
        TALLY[v] = TALLY.get(v, 0) + 1
    for name, v in whole or []:
        n = int(name.split(".c")[1])
        mine = leaf_verdict.get(leaves[n])
        if decided(v) and decided(mine) and v != mine:
            problems.append(f"{name}: -M {v}, leaf {leaves[n]} {mine}")
        undecided += not (decided(v) and decided(mine))
        if bool(decided(v)) != bool(decided(mine)):
            # A bound one check reached and the other did not: listed, not
            # failed (the system's machine is the larger).
            print(f"seed {seed}: {name}: -M {v}, leaf {leaves[n]} {mine}", flush=True)
    for name, v in through or []:
        mine = leaf_verdict.get(name.split(".")[0])
        if decided(v) and decided(mine) and v != mine:
            problems.append(f"-C c{pick}: {name} {v}, leaf check {mine}")
    if not problems and (len(whole or []) != len(leaves) or len(per_leaf or []) != len(leaves)):
        problems.append(f"verdicts missing: leaves {per_leaf}, -M {whole}")
    if problems and keep:
        shutil.copytree(work, os.path.join(keep, str(seed)), dirs_exist_ok=True)
    shutil.rmtree(work)
    return hybrid, old, problems, undecided


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep")
    parser.add_argument("--async", dest="asynchronous", action="store_true",
                        help="asynchronous systems, against the leaves written inline")
    parser.add_argument("--clocks", action="store_true",
                        help="give the modules of hybrid leaves clocks too")
    a = parser.parse_args()
    failed = undecided = 0
    for seed in range(a.seed, a.seed + a.count):
        check = one_async if a.asynchronous else one
        hybrid, old, problems, u = check(a.tesk, seed, a.keep, a.clocks)
        undecided += u
        kind = ("hybrid" if hybrid else "discrete") + (" old" if old else "")
        for p in problems:
            print(f"seed {seed} ({kind}): {p}", flush=True)
        failed += bool(problems)
    print(f"{a.count} systems, {failed} with problems, {undecided} pairs undecided; "
          f"verdicts of -M: {dict(sorted(TALLY.items()))}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
