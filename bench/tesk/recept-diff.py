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

With --oracle (finite leaves), z3 also searches lassos of up to --longest
states for a run of the implementation to a step whose inputs it cannot
answer, the assumption holding on some continuation from there: a refusal
found must be NOT OK, and a NOT OK with none found is counted as
unconfirmed. --outputs lets the assumptions read the outputs as well.

Seeds 373401 to 373405 (finite and word, sizes 0 to 2, 70
specifications): 0 disagreements. Seeds 373410 to 373418 with --oracle
(sizes 0 to 2, with and without --outputs, --longest 7 and 8; 175
specifications, 350 leaves): every verdict agreed with z3, every NOT OK
confirmed.

Seeds 380411 to 380435 (release build), twice: 3 specifications each, in
turn finite, word, finite --outputs, finite with the z3 oracle and word
--outputs, then 8 each with the turn shifted by one: 0 disagreements in
275 specifications.

Seeds 380961 to 380990 (release build): 5 specifications each, finite with
--oracle z3 for the even seeds and word for the odd ones, --outputs for
every third: 0 disagreements in 150 specifications.

Seeds 381661 to 381690 (release build): 5 specifications each, finite with
--oracle z3 for the even seeds and word for the odd ones, --outputs for
every third; then 29 of these seeds again (drawn at random before the
campaign was stopped for time, partly on the revision that switches BDD
reordering on in hybrid time), 8 each: 0 disagreements in 382
specifications.

Seeds 382361 to 382390 (release build): 5 specifications each, finite with
--oracle z3 for the even seeds and word for the odd ones, --outputs for
every third; then 10 each: 0 disagreements in 450 specifications.

Seeds 383261 to 383290 (release build): 5 specifications each, finite with
--oracle z3 for the even seeds and word for the odd ones, --outputs for
every third; then 10 each with both turns shifted by one: 0 disagreements
in 450 specifications.

Seeds 384191 to 384220 (release build): 5 specifications each, finite with
--oracle z3 for the even seeds and word for the odd ones, --outputs for
every third; then 10 each with the same turns: 0 disagreements in 450
specifications.

Seeds 384986 to 385005 (release build): 5 specifications each, finite
with --oracle z3 for the even seeds and word for the odd ones, --outputs
for every third; then 10 each with both turns shifted by one: 0
disagreements in 300 specifications.

Seeds 386173 to 386190 (release build): 5 specifications each, finite
with --oracle z3 for the even seeds and word for the odd ones, --outputs
for every third; then 10 each with both turns shifted by one: 0
disagreements in 270 specifications.

Seeds 386489 to 386507 (release build): 8 specifications each, by seed
modulo 4 finite, word, finite --outputs and word --outputs; then 24 each
with the turn shifted by one, 16 each shifted by two and 8 each shifted by
three; then 3 each of the seeds ending in 5 (the first turn), 0 (the
third) and 3 and 8 (the fourth) on the sanitizer build: 0 disagreements in
1,064 specifications on the release build and 21 on the sanitizer build.

Seeds 388981 to 389020 (release build): 8 specifications each, by seed
modulo 4 finite, word, finite --outputs and word --outputs; then 16 each
with the turn shifted by one and 8 each shifted by two; then the runs of
388982, 388985, 388989, 388992, 388995, 388999, 389002, 389005, 389009,
389012, 389015 and 389019 (one run in ten, the turns in rotation) on the
sanitizer build: 0 disagreements in 1,280 specifications on the release
build and 128 on the sanitizer build, no sanitizer report.

Not part of the test suite:

    bench/tesk/recept-diff.py TESK [--mode finite|word] [--count N] [--seed S] [--size Z] [--keep DIR]
                              [--oracle Z3] [--outputs] [--longest K]

Seeds 389621 to 389630 (release build), --mode word, 5 specifications each;
then 389625 on the sanitizer build: 0 disagreements in 50 specifications on
the release build and 5 on the sanitizer build, no sanitizer report.

Seeds 390411 to 390420 (release build), --mode finite, 5 specifications
each, --outputs on odd seeds and --longest 3 on even ones; then 390596 to
390600, --mode word --outputs, 8 each; and 390415 on the sanitizer build:
0 disagreements in 90 specifications on the release build and 5 on the
sanitizer build, no sanitizer report.

Seeds 391019 to 391028 (release build), 5 specifications each, --mode word
--outputs on odd seeds and --mode finite --longest 3 on even ones; and
391023 on the sanitizer build: 0 disagreements in 50 specifications on the
release build and 5 on the sanitizer build, no sanitizer report.

Seeds 391245 to 391254 (release build), 5 specifications each, --mode word
--outputs on odd seeds and --mode finite --longest 3 on even ones: 0
disagreements in 50 specifications on the release build.
"""
import argparse
import collections
import itertools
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


def substitute(f, values, under_next):
    """F with the outputs of VALUES read as those constants: their next
    values when UNDER_NEXT, else their current ones."""
    if not isinstance(f, tuple):
        return f
    if under_next and f[0] == "next" and f[1][0] == "var" and f[1][1] in values:
        return values[f[1][1]]
    if not under_next and f[0] == "var" and f[1] in values:
        return values[f[1]]
    if f[0] == "next" and not under_next:
        return f  # a next value of the step past the one refused: left free
    return (f[0],) + tuple(substitute(g, values, under_next) for g in f[1:])


def output_values(ports, outputs, gen):
    """Every valuation of OUTPUTS (finite ports), as constants."""
    domains = []
    for p in outputs:
        kind = ports[p]
        if kind == "bool":
            domains.append([("true",), ("not", ("true",))])
        elif kind == "enum":
            domains.append([("enum", e) for e in ed.ENUM])
        else:
            domains.append([gen.num(v) for v in range(ed.TOP + 1)])
    for combo in itertools.product(*domains):
        yield dict(zip(outputs, combo))


def refusal_queries(impl, invar, assumption, ports, inputs, gen, longest):
    """SMT-LIB queries, one per lasso and refused step, each satisfiable
    exactly when the implementation, run as it may up to the step before,
    has no answer to the inputs of the refused step while some continuation
    from there satisfies the assumption. The loop starts after the refused
    step: the continuation is free of the implementation."""
    outputs = [p for p in sorted(ports) if p not in inputs]
    depth = ed.past_depth(assumption)
    now = impl.init if invar is None else ("and", impl.init, invar)
    queries = []
    for k in range(2, longest + 1):
        for loop in range(1, k):
            for refused in range(loop):
                lasso = ed.Lasso(k, loop, depth, "finite")
                facts = [lasso.at(assumption, 0)]
                for i in range(refused):
                    if invar is not None:
                        facts.append(lasso.at(invar, i))
                    if i + 1 < refused:
                        facts.append(lasso.at(impl.trans, i))
                if refused == 0:
                    answers = [lasso.at(substitute(now, v, False), 0)
                               for v in output_values(ports, outputs, gen)]
                else:
                    facts.append(lasso.at(impl.init, 0))
                    answers = []
                    for v in output_values(ports, outputs, gen):
                        step = substitute(impl.trans, v, True)
                        if invar is not None:
                            step = ("and", step, ("next", substitute(invar, v, False)))
                        answers.append(lasso.at(step, refused - 1))
                body = " ".join(facts + [f"(not {a})" for a in answers])
                queries.append(["(push 1)", *lasso.lines, f"(assert (and {body}))",
                                "(check-sat)", "(pop 1)"])
    return queries


def oracle(z3, cases, longest):
    """For each (implementation, invariant, assumption, ports, inputs, gen)
    of CASES: whether z3 finds a refused input the assumption allows."""
    script = ["(set-logic ALL)"]
    asked = []
    for impl, invar, assumption, ports, inputs, gen in cases:
        queries = impl_diff.td.with_signals(
            ports, lambda: refusal_queries(impl, invar, assumption, ports, inputs, gen, longest))
        asked.append(len(queries))
        for q in queries:
            script += q
    answers = ed.z3_answers(z3, script, sum(asked))
    found = []
    for n in asked:
        found.append("sat" in answers[:n])
        answers = answers[n:]
    return found


def main():
    p = argparse.ArgumentParser()
    p.add_argument("tesk")
    p.add_argument("--mode", default="finite", choices=["finite", "word"])
    p.add_argument("--count", type=int, default=20)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--size", type=int, default=0)
    p.add_argument("--keep")
    p.add_argument("--oracle", metavar="Z3",
                   help="z3's program: finite leaves checked against refusals it finds")
    p.add_argument("--outputs", action="store_true",
                   help="assumptions that read the outputs too")
    p.add_argument("--longest", type=int, default=7,
                   help="the longest lasso the oracle searches")
    args = p.parse_args()
    if args.oracle and args.mode != "finite":
        p.error("--oracle takes finite leaves only")
    ed.grow(args.size)
    tesk = os.path.abspath(args.tesk)
    rng = random.Random(args.seed)
    tally = collections.Counter()
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            gen = ed.Generator(rng, args.mode, False, args.size)
            contracts = {name: gen.contract(ports, ports if args.outputs else
                                            {q: ports[q] for q in inputs})
                         for name, (ports, inputs) in impl_diff.LEAVES.items()}
            system = gen.contract(ed.SYSTEM, {"x0": "bool", "x1": "enum"})
            kyv = impl_diff.specification(contracts, system, args.mode)
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            scripts = collections.defaultdict(str)
            files = {}
            leaves = {}
            for name, (ports, inputs) in impl_diff.LEAVES.items():
                impl = impl_diff.Implementation(rng, gen, args.mode, name, ports, inputs)
                smv = impl.smv
                invar = None
                if rng.random() < 0.5:
                    invar = impl.condition()
                    smv = with_invar(smv, name, impl_diff.smv_text(invar))
                leaves[name] = (impl, invar, contracts[name][0], ports, inputs, gen)
                for variant, text in (("b", smv), ("q", twin(smv, name))):
                    fname = f"{name}_{variant}.smv"
                    files[fname] = text
                    with open(os.path.join(work, fname), "w") as f:
                        f.write(text)
                    scripts[name] += (f"echo @@ {name} {variant}\n"
                               f"tesk_check_receptiveness -i s.kyv -I {fname} -c {name}\n")
            problems = []
            truth = {}
            if args.oracle:
                names = list(impl_diff.LEAVES)
                truth = dict(zip(names, oracle(args.oracle, [leaves[n] for n in names],
                                               args.longest)))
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
                    if name in truth:
                        # A refusal z3 finds is a violation; none within the
                        # lassos searched leaves a NOT OK unconfirmed only.
                        if truth[name] and vb != "NOT OK":
                            problems.append(f"{name}.{contract}: z3 finds a refusal, bdd {vb}")
                        elif not truth[name] and vb == "NOT OK":
                            tally["NOT OK unconfirmed"] += 1
                        else:
                            tally["oracle agrees"] += 1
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
