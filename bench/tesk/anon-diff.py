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

With --impl the specifications are impl-diff's, their leaves implemented
in SMV and anonymized too (-m): the implementation check of each leaf must
give the same verdict on the original and on the anonymized copy (a flat
model, read with tesk_old_smv_format set), and the anonymized files must
name nothing of the original, not even the files they were written from.
tesk refuses the implementations in hybrid time, so --impl does not go
with mode hybrid.

Seed 72550 (finite, --wide, 10 specifications): the copy of specification
2 did not read back: rise, fall and change build next() over a negation,
which the copy prints as next(!x) and the reader took only over a relation
or a term. After the reader took any formula there: 0 disagreements in 350
specifications (seeds 72551 to 72557, 72621 to 72627, every mode, with
implementations in four).

Seeds 361901 to 361947 (every mode, --wide, --async, --signed, --impl;
376 specifications, 1128 refinement, 840 validation and 192
implementation checks): 0 disagreements.

Seeds 373501 to 373509 and 373520 to 373527 (every mode, --wide,
--async, --signed, --impl; 121 specifications, 363 refinement, 291
validation and 50 implementation checks): 0 disagreements; the copies of
seeds 373520 on were also checked to keep no original name. The
generator writes no assertions and no arrays of enumerations: the two
faults found by hand there (assertions kept as written, an array's
element type keeping the given values) are covered by
tests/regress/tesk/safety/run-anonymize-cases.py.

Seeds 377501 to 377507 (hybrid with --wide, --async and sizes 0 to 2;
real and integer with --impl and --async): 42 specifications, 126
refinement, 131 validation and 24 implementation checks, 0
disagreements. The fixtures of tests/regress/tesk (hybrid, validation,
refinement, safety, tighten, implementation and the top level), each
anonymized in hybrid time, checked the same way and searched for the
original identifiers: no disagreement and no name left; the anonymized
names depended on the compiler's order of evaluating arguments where a
validation property first named contracts in its assertion
(tests/regress/tesk/safety/anonymize_order).

Seeds 380256 to 380290 (release build), twice: 3 specifications each, in
turn finite, word --signed, integer, real, hybrid, finite --wide --async
and word --impl, then 8 each with the turn shifted by one; then every
other seed, 4 each at --size 2 (finite --wide, word --signed --wide,
integer, hybrid): 0 disagreements in 457 specifications.

Seeds 381121 to 381150 (release build): 5 specifications each, by seed
modulo 5 finite, word --wide, integer --async, real --impl and hybrid: 0
disagreements in 150 specifications.

Seeds 381821 to 381850 (release build): 5 specifications each, by seed
modulo 5 finite, word --wide, integer --async, real --impl and hybrid;
then 28 of these seeds again (drawn at random before the campaign was
stopped for time, partly on the revision that switches BDD reordering on
in hybrid time), 8 each with the turn shifted by one: 0 disagreements in
374 specifications.

Seeds 382521 to 382550 (release build): 5 specifications each, by seed
modulo 5 finite, word --wide, integer --async, real --impl and hybrid;
then 10 each with the turn shifted by two: 0 disagreements in 450
specifications.

Seeds 383391 to 383420 (release build): 5 specifications each, by seed
modulo 5 finite, word --wide, integer --async, real --impl and hybrid;
then 10 each with the turn shifted by one: 0 disagreements in 450
specifications.

Seeds 384336 to 384365 (release build): 5 specifications each, by seed
modulo 5 finite, word --wide, integer --async, real --impl and hybrid;
then 10 each with the turn shifted by one: 0 disagreements in 450
specifications.

Seeds 384966 to 384985 (release build): 5 specifications each, by seed
modulo 5 finite, word --wide, integer --async, real --impl and hybrid;
then 10 each with the turn shifted by one: 0 disagreements in 300
specifications.

Seeds 386155 to 386172 (release build): 5 specifications each, by seed
modulo 5 finite, word --wide, integer --async, real --impl and hybrid;
then 10 each with the turn shifted by one: 0 disagreements in 270
specifications.

Seeds 386341 to 386358 (release build): 6 specifications each, by seed
modulo 8 finite, word --wide, integer, real, hybrid, finite --impl, word
--signed --async and integer --async; then 18 each with the turn shifted
by one, 12 each shifted by two and 6 each shifted by three; then 2 each of
the seeds ending in 5 (the first turn), 0 (the third) and 3 and 8 (the
fourth) on the sanitizer build: 0 disagreements in 756 specifications on
the release build and 14 on the sanitizer build.

Seeds 387101 to 387140 (release build): 6 specifications each, by seed
modulo 8 finite, word --wide, integer, real, hybrid, finite --impl, word
--signed --async and integer --async; then 12 each with the turn shifted
by one; then 6 each of the seeds ending in 5 (the first turn) on the
sanitizer build: 0 disagreements in 720 specifications on the release
build and 24 on the sanitizer build.

Seeds 387501 to 387540 (release build): 6 specifications each, by seed plus
one modulo 8 finite, word --wide, integer, real, hybrid, finite --impl,
word --signed --async and integer --async; then 6 each of 387505 and 387525
on the sanitizer build: 0 disagreements in 240 specifications on the
release build and 12 on the sanitizer build.

Seeds 387791 to 387815 (release build): 6 specifications each, by seed plus
one modulo 8 finite, word --wide, integer, real, hybrid, finite --impl, word
--signed --async and integer --async; then 6 each of 387795, 387805 and
387815 on the sanitizer build: 0 disagreements in 150 specifications on the
release build and 18 on the sanitizer build.

Seeds 388396 to 388420 (release build): 6 specifications each, by seed plus
one modulo 8 finite, word --wide, integer, real, hybrid, finite --impl, word
--signed --async and integer --async; then 6 each of 388405 and 388415 on
the sanitizer build: 0 disagreements in 150 specifications on the release
build and 12 on the sanitizer build.

Seeds 389291 to 389300 (release build): 6 specifications each, by seed plus
one modulo 8 finite, word --wide, integer, real, hybrid, finite --impl,
word --signed --async and integer --async; then 6 of 389295 on the
sanitizer build: 0 disagreements in 60 specifications on the release build
and 6 on the sanitizer build, no sanitizer report.

Not part of the test suite:

    bench/tesk/anon-diff.py TESK [--mode finite|word|integer|real|hybrid] [--wide]
                            [--async] [--signed] [--impl] [--count N] [--seed S]
                            [--size Z] [--keep DIR]

Seeds 389611 to 389620 (release build), --mode integer --impl, 5
specifications each; then 389615 on the sanitizer build: 0 disagreements in
50 specifications on the release build and 5 on the sanitizer build, no
sanitizer report.

Seeds 390401 to 390410 (release build), 5 specifications each, by seed
modulo 4 real --wide --async, word --signed --impl, hybrid and finite
--wide --async --impl (the hybrid turn, first drawn with --impl, which the
script refuses in hybrid time, ran again without it); then 390571 to
390580, 8 each, by seed modulo 4 hybrid, integer --wide --async, real
--impl and word --async --signed; and 390405 on the sanitizer build: 0
disagreements in 130 specifications on the release build and 5 on the
sanitizer build, no sanitizer report.

Seeds 391009 to 391018 (release build), 5 specifications each, by seed
modulo 4 real --wide --async, word --signed --impl, hybrid and finite
--wide --async --impl; and 391013 on the sanitizer build: 0 disagreements
in 50 specifications on the release build and 5 on the sanitizer build, no
sanitizer report.

Seeds 391131 to 391140 (release build), 5 specifications each, by seed
modulo 4 real --wide --async, word --signed --impl, hybrid and finite
--wide --async --impl: 0 disagreements in 50 specifications on the release
build.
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
import xml.etree.ElementTree as ET



ed = importlib.import_module("engine-diff")
idf = importlib.import_module("impl-diff")


def run(tesk, work, script, hybrid):
    with open(os.path.join(work, "t.cmd"), "w") as f:
        f.write("set on_failure_script_quits 1\n" + script + "quit\n")
    domain = [] if hybrid else ["-tesk-discrete-time"]
    command = [tesk, "-quiet", *domain, "-source", "t.cmd"]
    try:
        return subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=600)
    except subprocess.TimeoutExpired as error:
        # One slow check is a problem of that specification, not the end of the campaign.
        return subprocess.CompletedProcess(command, -1, "", f"ran out of time ({error.timeout} s)")


def answers(tesk, work, name, engine, hybrid):
    """The ordered verdicts of the refinement and validation checks of NAME, or an error."""
    for out in ("r.xml", "v.xml"):
        if os.path.exists(os.path.join(work, out)):
            os.remove(os.path.join(work, out))
    # In hybrid time the BDD engine does not reorder its variables unless asked, and
    # without reordering some asynchronous refinements take it many minutes (seed
    # 322113, size 1, specification 19: over 10 minutes, 5 s with it); the options
    # survive the reset between the two checks.
    reorder = "set dynamic_reorder 1\n" if hybrid else ""
    done = run(tesk, work, reorder +
               f"tesk_check_refinement -i {name} -a {engine} -f xml_no_text -o r.xml\nreset\n"
               f"tesk_check_validation_prop -i {name} -a {engine} -f xml_no_text -o v.xml\n",
               hybrid)
    if done.returncode != 0 or not all(os.path.exists(os.path.join(work, o))
                                       for o in ("r.xml", "v.xml")):
        return f"checks of {name} failed (status {done.returncode}):\n{done.stderr[-2000:]}"
    refinement = list(ed.verdicts(os.path.join(work, "r.xml"))[0].items())
    validation = list(ed.validation_verdicts(os.path.join(work, "v.xml"))[0].items())
    return refinement, validation


def implementations(rng, mode, size, work):
    """impl-diff's specification with SMV leaves written into WORK, and its map."""
    gen = ed.Generator(rng, mode, False, size)
    contracts = {name: gen.contract(ports, {p: ports[p] for p in inputs})
                 for name, (ports, inputs) in idf.LEAVES.items()}
    system = gen.contract(ed.SYSTEM, {"x0": "bool", "x1": "enum"})
    for name, (ports, inputs) in idf.LEAVES.items():
        with open(os.path.join(work, f"{name}.smv"), "w") as f:
            f.write(idf.Implementation(rng, gen, mode, name, ports, inputs).smv)
    with open(os.path.join(work, "map.txt"), "w") as f:
        f.write("".join(f"{name} {name}.smv\n" for name in idf.LEAVES))
    return idf.specification(contracts, system, mode)


def leaf_verdicts(tesk, work, kyv, leaves, engine, old):
    """[verdict] of the implementation check of each (component, file) of LEAVES."""
    script = "set tesk_old_smv_format 1\n" if old else ""
    for n, (component, smv) in enumerate(leaves):
        out = os.path.join(work, f"i{n}.xml")
        if os.path.exists(out):
            os.remove(out)
        script += (f"tesk_check_implementation -i {kyv} -I {smv} -c {component} -a {engine}"
                   f" -f xml_no_text -o i{n}.xml\nreset\n")
    done = run(tesk, work, script, False)
    found = []
    for n in range(len(leaves)):
        out = os.path.join(work, f"i{n}.xml")
        if done.returncode != 0 or not os.path.exists(out):
            return f"implementation checks of {kyv} failed:\n{done.stderr[-2000:]}"
        found += [c.find("Value").get("value")
                  for c in ET.parse(out).getroot().iter("CheckResult")]
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--mode", default="finite",
                        choices=["finite", "word", "integer", "real", "hybrid"])
    parser.add_argument("--wide", action="store_true")
    parser.add_argument("--async", dest="asynchronous", action="store_true")
    parser.add_argument("--signed", action="store_true")
    parser.add_argument("--impl", action="store_true")
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--size", type=int, default=0)
    parser.add_argument("--keep")
    args = parser.parse_args()
    if args.impl and args.mode == "hybrid":
        # tesk refuses mapped implementations in hybrid time: the hybrid
        # layer reads them into no flat model to anonymize.
        parser.error("--impl runs in discrete time only")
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
            if args.impl:
                kyv = implementations(rng, args.mode, args.size, work)
            else:
                kyv = ed.random_spec(rng, args.mode, args.asynchronous, args.wide, args.size)[0]
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            for old in ("s_anonymous.kyv", "anon.txt"):
                if os.path.exists(os.path.join(work, old)):
                    os.remove(os.path.join(work, old))
            problems = []
            impl = " -m map.txt" if args.impl else ""
            done = run(tesk, work, f"tesk_write_anonymized_models -i s.kyv -d anon.txt{impl}\n",
                       hybrid)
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
                if args.impl:
                    written = dict(re.findall(r"Original model: (\S+)\nAnonymous model: (\S+)",
                                              done.stdout))
                    leaves = [(n, f"{n}.smv") for n in idf.LEAVES]
                    anonymous = [(written[f].rsplit(".", 1)[0], written[f]) for _, f in leaves]
                    before = leaf_verdicts(tesk, work, "s.kyv", leaves, engine, False)
                    after = leaf_verdicts(tesk, work, "s_anonymous.kyv", anonymous, engine, True)
                    tally["implementation checks"] += len(leaves)
                    if before != after:
                        problems.append(f"implementations: original {before}, anonymized {after}")
                with open(os.path.join(work, "anon.txt")) as f:
                    pairs = [line.strip().split(":") for line in f
                             if ":" in line and not line.startswith("ORIGINAL")]
                mapped = [original for original, _ in pairs]
                if args.impl:
                    # An anonymized implementation keeps no original name,
                    # nor the name of the file it was written from. An
                    # original that reads like a generated name is no sign.
                    names = set(mapped) - {"system"} - {new for _, new in pairs}
                    for source, target in written.items():
                        with open(os.path.join(work, target)) as f:
                            words = set(re.findall(r"[A-Za-z_][A-Za-z0-9_#$]*", f.read()))
                        kept = sorted((words & names) | (words & {source.rsplit(".", 1)[0]}))
                        if kept:
                            problems.append(f"the anonymized {target} keeps {kept}")
                # Nor does the anonymized specification: an original name
                # left in it (outside the generated ones) leaks.
                generated = {new for _, new in pairs}
                with open(os.path.join(work, "s_anonymous.kyv")) as f:
                    words = set(re.findall(r"[A-Za-z_][A-Za-z0-9_#$]*", f.read()))
                kept = sorted((words & set(mapped)) - {"system"} - generated)
                if kept:
                    problems.append(f"the anonymized specification keeps {kept}")
                repeated = [name for name, k in collections.Counter(mapped).items() if k > 1]
                if repeated:
                    problems.append(f"the map names {repeated} more than once")
            failures += bool(problems)
            ed.report(problems, n, args, kyv, "anon-")
            print(f"done {n}: {len(problems)} problems", flush=True)
    print(f"{args.count} specifications ({args.mode}{', wide' if args.wide else ''}"
          f"{', implementations' if args.impl else ''}"
          f"{', async' if args.asynchronous else ''}), {dict(tally)}, {failures} with disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
