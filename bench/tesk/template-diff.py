#!/usr/bin/python3
"""Implementation templates against the implementation check.

tesk_print_implementation_template writes, for each leaf of engine-diff's
random specifications, an SMV model whose outputs are free and which
carries the leaf's contract as LTLSPECs (the normalized guarantee). The
core's batch checker decides those properties on the template; the
implementation check of the leaf with the template as its implementation
must be OK exactly when every one of them is true (the template's runs are
every run over the ports). Both read the template, so a template that does
not read back is caught as well.

Seeds 72641 to 72644 (finite and word, signed too, with --wide; 110
specifications), and with --system 72681, 72684 and 72685 (80): 0
disagreements.

With --system the specifications are impl-diff's, their leaves implemented
in SMV: tesk_print_system_implementation writes the composition with the
system's contract as LTLSPEC, which the batch checker must decide as
the monolithic check (tesk_check_composite_impl -M) decides the contract.

With --hybrid the specifications are engine-diff's of mode hybrid and the
templates are written and checked in hybrid time, where the batch checker
does not apply: the implementation check of a template by the default
engine, ic3 and bounded model checking (-k 8, which refuses past operators)
must answer for each contract what the validation check answers for the
entailment of its guarantee by its assumption. Seeds 344400 to 344429 (300
specifications), 344460 to 344489 (--mode hybrid-integer and continuous,
240) and 344490 to 344499 (--size 1, 80): 0 disagreements in 1,240
contracts (192 OK, 1,048 NOT OK for the default engine and ic3 alike;
bounded model checking refused 865 for their past operators).
With --hybrid, seeds 346800 to 346819 (200 specifications), 346820 to
346829 (hybrid-integer, 100), 346830 to 346839 (continuous, 100), 346840 to
346854 (--size 1, 150) and 346855 to 346859 (continuous, --size 2, 40):
0 disagreements in 1,180 contracts (151 OK, 1,029 NOT OK for the default
engine and ic3 alike; bounded model checking refused 836). Seeds 347730
to 347739 and 347760 to 347779 (hybrid-integer, --size 1, 300) and
347780 to 347789 (continuous, --size 1, 100): 0 disagreements in 800
contracts but one that the default engine and ic3 leave bounded where
the entailment holds, and the validation check UNKNOWN (seed 347734,
specification 7, TA.k: assumption
"(i -> historically (j = r)) until in the past (historically (!i))", which
holds exactly when !i at 0, guarantee "always (in the past (in the future
(o + q = 6)) triggered in the past (!i))"); without the implication's
"historically (j = r)" the entailment is proved. That UNKNOWN is the
frame limit of the hybrid engine, not a lost proof: the default engine
(and ic3, the same k-zeno search in hybrid time) may make at most
bmc_length IC3 frames, and this proof takes 11 with k-zeno's K never
raised; at bmc_length 11 both prove it, as the BDD engine does at 10.
Bounded model checking never proves an entailment and stays UNKNOWN.
Smaller, the same way: assumption "(i -> historically (j = r)) until
historically (!i)", guarantee "always (in the past (in the future (o =
6)) triggered in the past (!i))"; neighbouring formulas take 7 to 9
frames. With --hybrid, 100 seeds from 349106 to 349400 (--size 0 and
1, hybrid-integer and continuous --size 1; 1,200 specifications) and 50
from 349103 to 349249 (hybrid-integer and continuous, --size 2; 500):
0 disagreements in 3,400 contracts (391 OK, 3,009 NOT OK for the
default engine and ic3 alike; bounded model checking refused 2,548).

With --hybrid, seeds 349900 (10 specifications), 349936 (30), 349940
(--size 1, 30), 349910 (hybrid-integer, --size 1, 30), 349950
(hybrid-integer, 30) and 349918 (continuous, 30); --system, seed 349972
(20); --mode word --wide --signed, seed 349971 (30); and --mode finite
--wide, seed 349980 (30): each run of tesk
by the release build and by a clang build with the undefined-behaviour
checks, outputs compared: 0 disagreements, the builds' verdicts alike.

Seeds 380291 to 380320 (release build), twice: 3 specifications each, in
turn finite --wide, word --signed --wide, --system, --hybrid with
hybrid-integer, continuous and hybrid, then 8 each with the turn shifted
by one: 0 disagreements in 330 specifications.

Seeds 381231 to 381260 (release build): 5 specifications each, by seed
modulo 6 plain, --wide, --system, --hybrid, --hybrid --mode continuous and
--mode word: 0 disagreements in 150 specifications.

Seeds 381931 to 381960 (release build): 5 specifications each, by seed
modulo 6 plain, --wide, --system, --hybrid, --hybrid --mode continuous and
--mode word; then 27 of these seeds again (drawn at random before the
campaign was stopped for time, partly on the revision that switches BDD
reordering on in hybrid time), 8 each with the turn shifted by one: 0
disagreements in 366 specifications.

Seeds 382631 to 382660 (release build): 5 specifications each, by seed
modulo 6 plain, --wide, --system, --hybrid, --hybrid --mode continuous and
--mode word; then 10 each with the turn shifted by one: 0 disagreements in
450 specifications.

Seeds 383501 to 383530 (release build): 5 specifications each, by seed
modulo 6 plain, --wide, --system, --hybrid, --hybrid --mode continuous and
--mode word; then 10 each with the turn shifted by one: 0 disagreements in
450 specifications.

Seeds 384436 to 384465 (release build): 5 specifications each, by seed
modulo 6 plain, --wide, --system, --hybrid, --hybrid --mode continuous and
--mode word; then 10 each with the turn shifted by one: 0 disagreements in
450 specifications.

Seeds 385271 to 385300 (release build): 5 specifications each, by seed
modulo 6 plain, --wide, --system, --hybrid, --hybrid --mode continuous and
--mode word; then 10 each with the turn shifted by one: 0 disagreements in
450 specifications.

Seeds 386263 to 386281 (release build): 5 specifications each, by seed
modulo 6 plain, --wide, --system, --hybrid, --hybrid --mode continuous and
--mode word; then 10 each with the turn shifted by one: 0 disagreements in
285 specifications.

Seeds 386527 to 386545 (release build): 6 specifications each, by seed
modulo 5 finite, word --wide, --system, --hybrid and word --signed; then
18 each with the turn shifted by one, 12 each shifted by two and 6 each
shifted by three; then 2 each of the seeds ending in 5 (the first turn), 0
(the third) and 3 and 8 (the fourth) on the sanitizer build: 0
disagreements in 798 specifications on the release build and 16 on the
sanitizer build.

Seeds 389061 to 389090 (release build): 6 specifications each, by seed
modulo 5 finite, word --wide, --system, --hybrid and word --signed; then 12
each with the turn shifted by one and 6 each shifted by two; then the runs
of 389062, 389065, 389069, 389072, 389075, 389079, 389082, 389085 and
389089 (one run in ten, the turns in rotation) on the sanitizer build: 0
disagreements in 720 specifications on the release build and 72 on the
sanitizer build, no sanitizer report.

Not part of the test suite (needs the core's batch checker from the test
tree, also with --hybrid, where it is not run):

    bench/tesk/template-diff.py TESK COREBATCH [--mode finite|word] [--wide]
                                [--signed] [--system | --hybrid] [--count N] [--seed S] [--size Z]
                                [--keep DIR]

Seeds 390471 to 390480 (release build), 5 specifications each, by seed
modulo 4 finite --system, word --wide --hybrid, finite --signed and word
--system --signed; then 390606 to 390610, 8 each, by seed modulo 3 --hybrid
--mode hybrid-integer, --hybrid --mode continuous and word --wide
--signed; and 390475 on the sanitizer build. The word --wide --hybrid turn
(390473, 390477) failed on every specification: hybrid time refused the
word specification's bounded operators, which the script read as
disagreements; the script now refuses --hybrid with word specifications,
and those two seeds ran again with --hybrid --mode hybrid-integer --wide.
0 disagreements in 90 specifications on the release build and 5 on the
sanitizer build, no sanitizer report.

Seeds 391061 to 391070 (release build), 5 specifications each, by seed
modulo 4 finite --system, --hybrid --mode hybrid-integer, finite --signed
and word --system --signed; and 391065 on the sanitizer build: 0
disagreements in 50 specifications on the release build and 5 on the
sanitizer build, no sanitizer report.

Seeds 391265 to 391274 (release build), 5 specifications each, by seed
modulo 4 finite --system, --hybrid --mode hybrid-integer, finite --signed
and word --system --signed: 0 disagreements in 50 specifications on the
release build.
"""
import argparse
import collections
import glob
import importlib
import os
import re
import random
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET



ed = importlib.import_module("engine-diff")
idf = importlib.import_module("impl-diff")
anon = importlib.import_module("anon-diff")
LEAVES = ("TA", "TB")


def run(tesk, work, script, hybrid=False):
    with open(os.path.join(work, "t.cmd"), "w") as f:
        f.write("set on_failure_script_quits 1\n" + script + "quit\n")
    domain = [] if hybrid else ["-tesk-discrete-time"]
    return subprocess.run([tesk, "-quiet", *domain, "-source", "t.cmd"], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)


HYBRID_ENGINES = (("default", ""), ("ic3", "-a ic3"), ("bmc", "-a bmc -k 8"))


def leaf_contracts(kyv, leaf):
    """The (name, assumption, guarantee) of each contract of LEAF, as written."""
    block = kyv[kyv.index(f"COMPONENT {leaf}\n"):]
    end = block.find("\nCOMPONENT ", 1)
    block = block if end < 0 else block[:end]
    return re.findall(r"CONTRACT (\w+)\n\s+assume: (.*);\n\s+guarantee: (.*);", block)


def xml_verdicts(path):
    """The verdict of each contract of an implementation check's document, by name."""
    return {c.get("name"): c.find("CheckResult").find("Value").get("value")
            for c in ET.parse(path).getroot().iter("Contract")}


def check_hybrid(tesk, work, kyv, tally):
    """Problems of the hybrid templates of KYV's leaves: every engine's
    implementation check of a template must answer for each contract what the
    validation check says of the contract's assumption entailing its guarantee
    (the template's runs are every run over the ports); bounded model checking
    may only bound where the entailment holds."""
    problems = []
    done = run(tesk, work, "tesk_print_implementation_template -i s.kyv -F\n", True)
    if done.returncode != 0:
        return [f"templates failed:\n{done.stderr[-2000:]}"]
    for leaf in LEAVES:
        contracts = leaf_contracts(kyv, leaf)
        script = "".join(f"tesk_check_validation_prop -i s.kyv -T entailment -c {leaf}"
                         f" -r {name}.ASSUMPTION -p \"{guarantee}\" -f xml_no_text"
                         f" -o e_{name}.xml\nreset\n" for name, _, guarantee in contracts)
        for name in glob.glob(os.path.join(work, "[ei]_*.xml")):
            os.remove(name)
        done = run(tesk, work, script, True)
        if done.returncode != 0:
            problems.append(f"{leaf}: a check failed:\n{done.stdout[-1000:]}{done.stderr[-2000:]}")
            continue
        engines = []
        for engine, opt in HYBRID_ENGINES:
            done = run(tesk, work, f"tesk_check_implementation -i s.kyv -I {leaf}.zemo -c {leaf}"
                       f" {opt} -f xml_no_text -o i_{engine}.xml\n", True)
            if done.returncode == 0:
                engines.append(engine)
            elif engine == "bmc" and "past operators are currently unsupported" in done.stderr:
                tally["bmc refused past operators"] += 1
            else:
                problems.append(f"{leaf}: {engine} failed:\n{done.stderr[-2000:]}")
        for engine in engines:
            verdicts = xml_verdicts(os.path.join(work, f"i_{engine}.xml"))
            for name, _, _ in contracts:
                entailed = [v.get("value") for v in ET.parse(
                    os.path.join(work, f"e_{name}.xml")).getroot().iter("Value")]
                got = verdicts.get(name)
                tally[f"{engine} {got}"] += 1
                if entailed == ["OK"] and got in ("OK", "BOUNDED_OK", "BOUND_OK"):
                    continue
                if entailed == ["NOT_OK"] and got == "NOT_OK":
                    continue
                problems.append(f"{leaf}.{name}: entailment {entailed}, {engine} {got}")
    return problems


def truths(corebatch, work, model):
    """The batch checker's verdicts on the LTLSPECs of MODEL, or an error text."""
    batch = subprocess.run([corebatch, model], cwd=work, stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, timeout=600)
    found = re.findall(r"^-- specification .* is (true|false)$", batch.stdout, re.M)
    if batch.returncode != 0 or not found:
        return (f"the batch checker failed on {model}:\n"
                f"{batch.stdout[-1500:]}{batch.stderr[-1500:]}")
    return found


def check_system(tesk, corebatch, work, rng, args, tally):
    """Problems of the printed system implementation of one of impl-diff's
    specifications; the specification."""
    kyv = anon.implementations(rng, args.mode, args.size, work)
    with open(os.path.join(work, "s.kyv"), "w") as f:
        f.write(kyv)
    for old in ("sys.smv", "c.xml"):
        if os.path.exists(os.path.join(work, old)):
            os.remove(os.path.join(work, old))
    done = run(tesk, work, "tesk_print_system_implementation -i s.kyv -m map.txt -o sys.smv\n"
               "reset\ntesk_check_composite_impl -i s.kyv -m map.txt -M -R -s composed.smv -a bdd"
               " -f xml_no_text -o c.xml\n")
    if done.returncode != 0 or not os.path.exists(os.path.join(work, "c.xml")):
        return [f"tesk failed:\n{done.stderr[-2000:]}"], kyv
    verdicts = [contract.find("CheckResult").find("Value").get("value")
                for component in ET.parse(os.path.join(work, "c.xml")).getroot().iter("Component")
                if component.get("type") == "system" for contract in component.iter("Contract")]
    found = truths(corebatch, work, "sys.smv")
    if isinstance(found, str):
        return [found], kyv
    expected = "OK" if all(t == "true" for t in found) else "NOT_OK"
    tally[f"system {expected}"] += 1
    if verdicts != [expected]:
        return [f"the system implementation's properties {found}, the composite check"
                f" {verdicts}"], kyv
    return [], kyv


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("corebatch")
    parser.add_argument("--mode", default="finite",
                        choices=["finite", "word", "hybrid-integer", "continuous"],
                        help="hybrid-integer and continuous go with --hybrid")
    parser.add_argument("--wide", action="store_true")
    parser.add_argument("--signed", action="store_true")
    parser.add_argument("--system", action="store_true")
    parser.add_argument("--hybrid", action="store_true",
                        help="engine-diff's hybrid specifications, templates in hybrid time")
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--size", type=int, default=0)
    parser.add_argument("--keep")
    args = parser.parse_args()
    # A word specification's bounded operators are discrete time's: hybrid
    # time refuses them, which is no difference of the templates.
    if args.hybrid and args.mode == "word":
        parser.error("--hybrid goes with --mode finite, hybrid-integer or continuous")
    ed.SIGNED = args.signed
    ed.grow(args.size)
    tesk, corebatch = os.path.abspath(args.tesk), os.path.abspath(args.corebatch)
    rng = random.Random(args.seed)
    tally = collections.Counter()
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            if args.system:
                problems, kyv = check_system(tesk, corebatch, work, rng, args, tally)
                failures += bool(problems)
                ed.report(problems, n, args, kyv, "template-")
                print(f"done {n}: {len(problems)} problems", flush=True)
                continue
            mode = "hybrid" if args.hybrid and args.mode == "finite" else args.mode
            kyv = ed.random_spec(rng, mode, False, args.wide, args.size)[0]
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            if args.hybrid:
                problems = check_hybrid(tesk, work, kyv, tally)
                failures += bool(problems)
                ed.report(problems, n, args, kyv, "template-")
                print(f"done {n}: {len(problems)} problems", flush=True)
                continue
            problems = []
            for leaf in LEAVES:
                for old in (f"{leaf}.smv", f"{leaf}.xml"):
                    if os.path.exists(os.path.join(work, old)):
                        os.remove(os.path.join(work, old))
            done = run(tesk, work, "tesk_print_implementation_template -i s.kyv\n")
            if done.returncode != 0:
                problems.append(f"templates failed:\n{done.stderr[-2000:]}")
            else:
                script = "".join(f"tesk_check_implementation -i s.kyv -I {leaf}.smv -c {leaf}"
                                 f" -a bdd -f xml_no_text -o {leaf}.xml\nreset\n"
                                 for leaf in LEAVES)
                done = run(tesk, work, script)
                for leaf in LEAVES:
                    out = os.path.join(work, f"{leaf}.xml")
                    if done.returncode != 0 or not os.path.exists(out):
                        problems.append(f"{leaf}: implementation check failed:\n"
                                        f"{done.stderr[-2000:]}")
                        break
                    verdicts = [c.find("Value").get("value")
                                for c in ET.parse(out).getroot().iter("CheckResult")]
                    batch = subprocess.run([corebatch, f"{leaf}.smv"], cwd=work,
                                           stdin=subprocess.DEVNULL, capture_output=True,
                                           text=True, timeout=600)
                    truths = re.findall(r"^-- specification .* is (true|false)$", batch.stdout,
                                        re.M)
                    if batch.returncode != 0 or not truths:
                        problems.append(f"{leaf}: the batch checker failed on the template:\n"
                                        f"{batch.stdout[-1500:]}{batch.stderr[-1500:]}")
                        continue
                    expected = "OK" if all(t == "true" for t in truths) else "NOT_OK"
                    tally[f"{leaf} {expected}"] += 1
                    if verdicts != [expected]:
                        problems.append(f"{leaf}: the template's properties {truths},"
                                        f" the implementation check {verdicts}")
            failures += bool(problems)
            ed.report(problems, n, args, kyv, "template-")
            print(f"done {n}: {len(problems)} problems", flush=True)
    print(f"{args.count} specifications ({args.mode}{', hybrid' if args.hybrid else ''}"
          f"{', wide' if args.wide else ''}),"
          f" {dict(tally)}, {failures} with disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
