#!/usr/bin/python3
"""LTL on stored traces (tesk_check_ltlspec_on_trace) against what each
trace is known to satisfy.

engine-diff's random specifications are checked for refinement in discrete
time (the BDD engine over finite ports and words, IC3 over integers and
reals); every counterexample is a lasso on which its proof obligation
holds (engine-diff replays them through z3). Each one without past
operators (refused on traces) is asked of its trace, written in the core's
LTL syntax over the system's signals:
  - the obligation must be satisfied and its negation not;
  - every pure-future subformula of the obligation, and its negation, must get the
    same answer from the SAT evaluation and from the SMT one (-i), and
    exactly one of a subformula and its negation may hold.

Seed 72612 (word, 25 specifications): 23 ended with the internal error
"w2w_wff_mk_nnf: unexpected TOKEN 217" without -i: the loop condition of
the trace's lasso compares each word at two times, and the Booleanization
of a word at a time went through a negation normal form that takes no
word. Since it shifts the word's bits: 0 disagreements in 230
specifications (seeds 72611 to 72619, every mode).

Every pure-future refinement obligation is also asked by name (-P) of
every trace: it must hold there exactly when the formula of its
counterexamples fails. Seed 75421 (finite, 20 specifications): 6 ended
with "No property named" on the name of an environment obligation
(system.c_env_a.k, as the property list prints it). And an obligation
checked anew on another counterexample was filed as satisfied by it, while
the refinement check files its own counterexample as not satisfying it (the
stored formula is the one of the counterexamples). With the name looked up
as printed and the obligation checked as itself: 0 disagreements in 160
specifications (seeds 75360 to 75367, finite, word, integer and real).

Not part of the test suite:

    bench/tesk/trace-ltl-diff.py TESK [--mode finite|word|integer|real] [--async]
                                 [--count N] [--seed S] [--size Z] [--keep DIR]
"""
import argparse
import collections
import importlib
import os
import random
import re
import subprocess
import sys
import tempfile



ed = importlib.import_module("engine-diff")

CORE = {"G": "G", "F": "F", "X": "X", "O": "O", "H": "H", "Y": "Y", "U": "U", "V": "V",
        "S": "S", "T": "T", "and": "&", "or": "|", "imp": "->", "xor": "xor", "iff": "<->"}


def core(f):
    """F in the core's LTL syntax."""
    kind = f[0]
    if kind in ("var", "enum", "num", "word", "add", "cmp", "true") or kind in ed.TERMS:
        if kind == "cmp":
            return f"({core(f[2])} {f[1]} {core(f[3])})"
        if kind == "add":
            return f"({core(f[1])} + {core(f[2])})"
        return ed.text(f)
    if kind == "not":
        return f"!({core(f[1])})"
    if kind == "never":
        return f"G !({core(f[1])})"
    if kind in ("G", "F", "X", "O", "H", "Y"):
        return f"{CORE[kind]} ({core(f[1])})"
    return f"(({core(f[1])}) {CORE[kind]} ({core(f[2])}))"


def pure_future(f):
    if f[0] in ed.PAST:
        return False
    return all(pure_future(g) for g in f[1:] if isinstance(g, tuple))


def subformulas(f):
    if f[0] in ("var", "enum", "num", "word", "add", "cmp", "true") or f[0] in ed.TERMS:
        return [f]
    found = [f]
    for g in f[1:]:
        found += subformulas(g)
    return found


def run(tesk, work, script):
    with open(os.path.join(work, "t.cmd"), "w") as f:
        f.write(script + "quit\n")
    return subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "t.cmd"], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)


CHECK = re.compile(r'Checking the correct (implementation|environment) of "([^"]+)"')
TRACE = re.compile(r"\[NOT OK, and trace (\d+) is a ctx\]")
ANSWER = re.compile(r'The property .* is (not )?satisfied on trace "(\d+)"')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--mode", default="finite", choices=["finite", "word", "integer", "real"])
    parser.add_argument("--async", dest="asynchronous", action="store_true")
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--size", type=int, default=0)
    parser.add_argument("--keep")
    args = parser.parse_args()
    ed.grow(args.size)
    tesk = os.path.abspath(args.tesk)
    engine = "ic3" if args.mode in ("integer", "real") else "bdd"
    rng = random.Random(args.seed)
    tally = collections.Counter()
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            kyv, _, obligations, _, _ = ed.random_spec(rng, args.mode, args.asynchronous, False,
                                                       args.size)
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            problems = []
            done = run(tesk, work, f"tesk_check_refinement -i s.kyv -a {engine}\n")
            traces, current = {}, None
            for line in done.stdout.splitlines():
                m = CHECK.search(line)
                if m:
                    current = (m.group(1), m.group(2))
                m = TRACE.search(line)
                if m and current is not None:
                    traces[current] = int(m.group(1))
            if done.returncode != 0:
                problems.append(f"refinement check failed:\n{done.stderr[-2000:]}")
            # Per trace: (formula text, expected answer or None, SMT too).
            asked = []
            for key, number in traces.items():
                obligation = obligations.get(key)
                # The asynchronous obligations speak of stuttering steps; past
                # operators are refused on traces.
                if obligation is not None and not args.asynchronous and pure_future(obligation):
                    asked.append((number, core(obligation), True))
                    asked.append((number, f"!({core(obligation)})", False))
                # Every refinement obligation asked by name of every trace: it holds
                # there exactly when the formula of its counterexamples fails.
                for other, formula in obligations.items():
                    if args.asynchronous or not pure_future(formula):
                        continue
                    name = ("system.c_imp" if other[0] == "implementation"
                            else "system.c_env_" + other[1])
                    asked.append((number, core(formula), ("formula", other)))
                    asked.append((number, ("-P", name), ("named", other)))
                subs = [g for g in subformulas(obligation) if pure_future(g)] if obligation else []
                for g in rng.sample(subs, min(5, len(subs))):
                    asked.append((number, core(g), None))
                    asked.append((number, f"!({core(g)})", None))
            script = f"tesk_check_refinement -i s.kyv -a {engine}\n"
            for number, text, _ in asked:
                for smt in ("", " -i"):
                    if isinstance(text, tuple):
                        script += f"tesk_check_ltlspec_on_trace{smt} -P {text[1]} {number}\n"
                    else:
                        script += f"tesk_check_ltlspec_on_trace{smt} -c system -p \"{text}\" {number}\n"
            answers = []
            if asked:
                done = run(tesk, work, script)
                answers = [m.group(1) is None for m in ANSWER.finditer(done.stdout)]
                if len(answers) != 2 * len(asked):
                    problems.append(f"{2 * len(asked)} questions, {len(answers)} answers:\n"
                                    f"{done.stderr[-2000:]}")
            if not problems:
                by = collections.defaultdict(dict)
                refutes = {}
                for (number, text, expected), sat, smt in zip(asked, answers[0::2],
                                                              answers[1::2]):
                    tally["questions"] += 1
                    if isinstance(expected, tuple):
                        if expected[0] == "formula":
                            refutes[(number, expected[1])] = sat
                            continue
                        tally["obligations by name on another's trace"] += (
                            traces.get(expected[1]) != number)
                        if sat == refutes[(number, expected[1])] or smt != sat:
                            problems.append(f"trace {number}: obligation {text[1]} by name"
                                            f" {'holds' if sat else 'fails'} (SMT {smt}), its"
                                            f" counterexamples' formula"
                                            f" {'holds' if refutes[(number, expected[1])] else 'fails'}")
                        continue
                    if sat != smt:
                        problems.append(f"trace {number}: SAT {sat}, SMT {smt} on {text}")
                    if expected is not None and sat != expected:
                        problems.append(f"trace {number}: the obligation's formula {text}"
                                        f" {'holds' if sat else 'fails'}")
                    by[number][text] = sat
                for number, seen in by.items():
                    for text, sat in seen.items():
                        if f"!({text})" in seen and seen[f"!({text})"] == sat:
                            problems.append(f"trace {number}: {text} and its negation"
                                            f" both {'hold' if sat else 'fail'}")
            tally["traces"] += len(traces)
            failures += bool(problems)
            ed.report(problems, n, args, kyv, "trace-ltl-")
            print(f"done {n}: {len(problems)} problems", flush=True)
    print(f"{args.count} specifications ({args.mode}{', async' if args.asynchronous else ''}),"
          f" {dict(tally)}, {failures} with disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
