#!/usr/bin/python3
"""Tightened contract refinements checked by the refinement check they claim.

engine-diff's random specifications (the system's contract c refined by
a.k and b.k) whose refinement holds are tightened both ways by
tesk_tighten_contract_refinement: top-down (the weakest assumption of c and
guarantees of a.k and b.k) and bottom-up (the strongest guarantee of c and
assumptions of a.k and b.k). Every solution it reports is written back into
the specification, and
  - the refinement check of the tightened specification must hold (the
    reference engine: BDDs over finite ports, IC3 over integers);
  - each tightened formula must be weaker (top-down) or stronger
    (bottom-up) than the one it replaces: an entailment between the two,
    checked over the component's ports by the validation command;
  - a solution that changes nothing is allowed, a failed command is not;
  - the specification the command writes for the n-th solution (the -o
    name followed by n and ".kyv", the file the generated scripts check)
    gives the same refinement verdicts as the solution written back.
With --tree DEPTH the specifications are tree-diff's hierarchies, and each
composite component whose own refinement holds is tightened (-c) and
checked as above.
With --shared the system's second contract c2 is refined by a.k and b.k
too and the tightening takes it into account (-s): the tightened
specification must keep both refinements.

Seed 72542 (finite, --async, 15 refinements): 3 disagreed: under an
asynchronous parent the selectors were put inside the stutter rewriting of
the subcontracts, and their solutions kept the stutter variable (the
tightened file did not read), lost a "then", or strengthened an assumption
to a weaker one. With the subcontracts tightened before they are stuttered:
0 disagreements in the other 315 refinements (seeds 72541 to 72546, 72560 to 72563,
72601 to 72605, 72632 to 72635; finite, word, integer, async, shared, trees).
Seeds 342701 to 342706, 342710 to 342712, 342720 to 342722, 342730, 342731,
342735, 342736, 342740 to 342743, 342750 to 342752 (all modes, async,
shared, trees of depth 2 and 3): 416 refinements, 0 disagreements. The
specifications never instantiate one type twice in a refinement, nor use
array ports: the two faults found by hand there (a type's formula taken
from its first instance only, array elements left under the instance) are
covered by tests/regress/tesk/tighten/instances and arrays.

With --defines one port of each component is read through a define of the
component in its contracts.

Seeds 380151 to 380185 (release build), twice: 2 specifications each, in
turn --mode finite, word, integer, real, finite --async, --shared, --tree
2 and word --defines, then 5 each with the turn shifted by one; then every
other seed, 3 each at --size 2 (finite, word, integer --async, finite
--tree 3): 0 disagreements, 299 refinements that hold of 1,557 drawn.

Seeds 381021 to 381060 (release build): 5 refinements each, by seed modulo
4 finite, word, integer and real, and by seed modulo 5 plain, --async,
--shared, --tree 3 and --defines: 0 disagreements.

Seeds 381721 to 381760 (release build): 5 refinements each, by seed modulo
4 finite, word, integer and real, and by seed modulo 5 plain, --async,
--shared, --tree 3 and --defines; then 33 of these seeds again (drawn at
random before the campaign was stopped for time, partly on the revision
that switches BDD reordering on in hybrid time), 8 each: 0 disagreements
in 464 refinements.

Seeds 382421 to 382460 (release build): 5 refinements each, by seed modulo
4 finite, word, integer and real, and by seed modulo 5 plain, --async,
--shared, --tree 3 and --defines; then 10 each with the modes shifted by
three and the options by two: 0 disagreements in 600 refinements.

Seeds 383321 to 383360 (release build): 5 refinements each, by seed modulo
4 finite, word, integer and real, and by seed modulo 5 plain, --async,
--shared, --tree 3 and --defines; then 10 each with both turns shifted by
one: 0 disagreements in 600 refinements.

Not part of the test suite:

    bench/tesk/tighten-diff.py TESK [--mode finite|word|integer|real] [--async] [--shared]
                               [--tree DEPTH] [--defines]
                               [--count N] [--seed S] [--size Z] [--keep DIR]
                               [--timeout SECONDS]

Seeds 346900 to 346945 and 347740 to 347749 (all modes, --async,
--shared, both, trees of depth 2 and 3): 495 refinements, 0
disagreements.
Seeds 349700 to 349900 (--count 6, sizes 0 to 2; all modes, --async,
--shared, both, trees of depth 2 and 3): 1181 refinements tightened
both ways, 2474 solutions, 0 disagreements; the refinement checks of
three word --async specifications of size 2 (349762, 349795, 349861) ran
past 300 s. The -s tightenings of seeds 348170 and 348268 (size 2) do not
end (in 30 and 10 minutes): the completeness check of the region, one IC3
run on the conjunction of the six obligations of c and c2, each over its
own copy of the variables, stays at its second or third frame (348170,
finite: about 100 cubes a second blocked at frame 2, thousands in all;
348268, integer: about one cube a second, each query slow in integer
arithmetic); without -s they take 2 s and 8 s.

Seeds 361401 to 361452 (all modes, --async, --shared, both, trees of
depth 2 and 3): 258 refinements, 507 solutions, 0 disagreements; on
all but seeds 361401 to 361408 and 361410 (run before the check) every
solution's written specification gave the verdicts of the solution
written back.

Seeds 373601 to 373606 (finite, word, integer, --async, --shared, trees
of depth 3): 28 refinements, 0 disagreements. With --defines, seed 373620
(finite, 4 refinements) found a refinement that holds as written left
without any solution: the obligations renamed the variables to copies of
their own but a define still read the variables it was declared over
(tests/regress/tesk/tighten/defines). After the defines were expanded
before the renaming: 0 disagreements in seeds 373620 to 373626 and
373630 to 373634 (all modes, --async, --shared, both, trees of depth 2
and 3; 43 refinements).

Seeds 384251 to 384290 (release build, --timeout 200): 3 refinements that
hold each, by seed modulo 10 finite, word, integer, real, finite --async,
finite --shared, finite --tree 3, word --defines, integer --tree 2 and
finite --defines --shared; then 6 each with the turn shifted by one: 0
disagreements in 360 refinements. With the revision that mends the
tightening's walks (fuzzcmd session 334827) the first pass again: 0
disagreements in 120.

Seeds 384946 to 384965 (release build, --timeout 200): 3 refinements that
hold each, by seed modulo 10 finite, word, integer, real, finite --async,
finite --shared, finite --tree 3, word --defines, integer --tree 2 and
finite --defines --shared; then 6 each with the turn shifted by one: 0
disagreements in 180 refinements.

Seeds 386137 to 386154 (release build, --timeout 200): 3 refinements that
hold each, by seed modulo 10 finite, word, integer, real, finite --async,
finite --shared, finite --tree 3, word --defines, integer --tree 2 and
finite --defines --shared; then 6 each with the turn shifted by one: 0
disagreements in 162 refinements.

With --mode real the ports are engine-diff's reals, checked with IC3 as the
integers are. Seeds 377401 to 377414 (real; --async, --shared, both,
--defines, sizes 0 to 2, trees of depth 2 and 3): 63 refinements, 121
solutions, 0 disagreements.

COUNT counts the specifications whose refinement holds (others are drawn
and dropped).

Seeds 386546 to 386564 (release build): 3 refinements that hold each, by
seed modulo 8 finite, word, integer, real, finite --async, --shared,
--tree 2 and --defines; then 9 each with the turn shifted by one, 6 each
shifted by two with --size 1 and 3 each shifted by three; then one each of
the seeds ending in 5 (the first turn), 0 (the third) and 3 and 8 (the
fourth) on the sanitizer build: 0 disagreements in 399 refinements on the
release build and 7 on the sanitizer build.

Seeds 388941 to 388980 (release build): 3 refinements that hold each, by
seed modulo 8 finite, word, integer, real, finite --async, --shared, --tree
2 and --defines; then 6 each with the turn shifted by one and 3 each
shifted by two with --size 1; then the runs of 388942, 388945, 388949,
388952, 388955, 388959, 388962, 388965, 388969, 388972, 388975 and 388979
(one run in ten, the turns in rotation) on the sanitizer build: 0
disagreements in 480 refinements on the release build and 48 on the
sanitizer build, no sanitizer report.

The bottom-up tightening of tests/regress/tesk/timed/nested_max_kzeno.kyv
(-C k -g s, discrete time; forty nested max and min in the guarantee)
did not end: the region and its one solution came at once, then the
simplified guarantee was printed, its choices rebuilt as cases that the
printer wrote as case blocks, each operand twice, 2^40 operands in all
(perf: the printer's string writes, nearly all the time). Killed at 91 s
before, 0.78 s once the reported formulas take the choices back (they
print as the calls); top-down 1.11 s and 1.02 s, the refinement check
0.03 s (release build, same machine, side by side). Seeds 389341 to
389380 (release build, --count 2, by seed modulo 8 finite, word,
integer, real, finite --async, finite --shared, finite --tree 2 and word
--defines), with the build before and after: the same 80 refinements of
463 drawn, 154 solutions, 0 disagreements in either.

Seeds 389461 to 389500 (release build): 3 refinements that hold each, by
seed modulo 8 finite, word, integer, real, finite --async, finite --shared,
finite --tree 2 and word --defines; then seeds 389741 to 389770, 4 each
with the turn shifted by one; and 389465, 389475, 389485 and 389495 by the
first turn on the sanitizer build: 0 disagreements in 240 refinements of
1,407 drawn (250 top-down and 231 bottom-up solutions) on the release build
and 12 on the sanitizer build, no sanitizer report.

Seeds 390271 to 390300 (release build): 3 refinements that hold each, by
seed modulo 6 finite --tree 3, word --async, integer --defines, real
--shared, integer --tree 2 and word --shared --defines; then 390541 to
390560, 5 each, by seed modulo 4 finite --async --shared, word --tree 2,
real --defines and integer --shared --async; and 390275, 390285 and 390295
on the sanitizer build: 0 disagreements in 190 refinements of 1,299 drawn
(200 top-down and 182 bottom-up solutions) on the release build and 9 on
the sanitizer build, no sanitizer report.

Seeds 390905 to 390916 (release build): 3 refinements that hold each, by
seed modulo 6 finite --tree 3, word --async, integer --defines, real
--shared, integer --tree 2 and word --shared --defines; and 390909 on the
sanitizer build: 0 disagreements in 36 refinements (39 top-down and 40
bottom-up solutions) on the release build and 3 on the sanitizer build, no
sanitizer report.

Seeds 391275 to 391286 (release build): 3 refinements that hold each, by
seed modulo 6 finite --tree 3, word --async, integer --defines, real
--shared, integer --tree 2 and word --shared --defines: 0 disagreements in
36 refinements (37 top-down and 39 bottom-up solutions) on the release
build.

Seeds 391561 to 391580 (release build): 3 refinements that hold each, by
seed modulo 6 finite --tree 3, word --async, integer --defines, real
--shared, integer --tree 2 and word --shared --defines, then 6 each with
the rotation shifted by three; and 391565 on the sanitizer build: 0
disagreements in 180 refinements (173 top-down and 160 bottom-up
solutions) on the release build and 3 on the sanitizer build, no
sanitizer report.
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
td = importlib.import_module("tree-diff")


# Seconds one tesk run may take (--timeout).
TIMEOUT = 600


def run(tesk, work, script):
    with open(os.path.join(work, "t.cmd"), "w") as f:
        f.write("set on_failure_script_quits 1\n" + script + "quit\n")
    return subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "t.cmd"], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=TIMEOUT)


def refinement_verdicts(tesk, work, kyv, engine):
    """[(component type, proof type, contract, verdict)] of every check of the
    refinements, or an error text (a subcontract's environment is checked once per
    contract it refines)."""
    with open(os.path.join(work, "s.kyv"), "w") as f:
        f.write(kyv)
    out = os.path.join(work, "r.xml")
    if os.path.exists(out):
        os.remove(out)
    try:
        done = run(tesk, work, f"tesk_check_refinement -i s.kyv -a {engine} -f xml_no_text -o r.xml\n")
    except subprocess.TimeoutExpired as error:
        return f"refinement check ran out of time ({error.timeout} s)"
    if done.returncode != 0 or not os.path.exists(out):
        return f"refinement check failed (status {done.returncode}):\n{done.stderr[-2000:]}"
    return [(component.get("type"), check.get("proofType"), check.get("contractName"),
             check.find("Value").get("value"))
            for component in ET.parse(out).getroot().iter("Component")
            for check in component.iter("CheckResult")]


def blocks(kyv):
    """{(component, contract): [assume line index, guarantee line index]} of KYV's lines."""
    lines = kyv.split("\n")
    where, component, contract = {}, None, None
    for n, line in enumerate(lines):
        if line.startswith("COMPONENT "):
            component = line.split()[1]
        elif line.startswith("    CONTRACT ") and "REFINEDBY" not in line:
            contract = line.split()[1]
        elif line.startswith("      assume: "):
            where[(component, contract)] = [n]
        elif line.startswith("      guarantee: "):
            where[(component, contract)].append(n)
    return lines, where


def with_defines(rng, kyv):
    """KYV with one port of each component read through a define of the
    component in its contracts: the same refinements, the same solutions."""
    out, ports, component = [], [], None

    def flush():
        if not ports:
            return
        port = rng.choice(ports)
        at = max(n for n, line in enumerate(out) if " PORT " in line) + 1
        out.insert(at, f"    DEFINE d_{port} := {port};")
        for n in range(at + 1, len(out)):
            if out[n].startswith(("      assume: ", "      guarantee: ")):
                head, formula = out[n].split(": ", 1)
                out[n] = head + ": " + re.sub(rf"\b{re.escape(port)}\b", f"d_{port}", formula)

    done = []
    for line in kyv.split("\n"):
        if line.startswith("COMPONENT "):
            flush()
            done += out
            out, ports = [], []
        out.append(line)
        if line.startswith(("    INPUT PORT ", "    OUTPUT PORT ")):
            ports.append(line.split("PORT ", 1)[1].split(":")[0].strip())
    flush()
    return "\n".join(done + out)


def formula_of(kyv, component, contract, part):
    lines, where = blocks(kyv)
    line = lines[where[(component, contract)][part]]
    return line.split(": ", 1)[1].rstrip(";")


def replaced(kyv, changes):
    """KYV with CHANGES {(component, contract, 0 assume | 1 guarantee): text} made."""
    lines, where = blocks(kyv)
    for (component, contract, part), formula in changes.items():
        n = where[(component, contract)][part]
        lines[n] = ("      assume: " if part == 0 else "      guarantee: ") + formula + ";"
    return "\n".join(lines)


def solutions(document, parent):
    """[{(component, contract, part): formula}] of a tightening result document."""
    found = []
    for group in ET.parse(document).getroot().iter("TightenContracts"):
        changes = {}
        for t in group.iter("TightenContract"):
            component = t.get("subcomponent", parent)
            contract = t.get("subcontract") or t.get("contract")
            for part, attribute in ((0, "tighten_assumption"), (1, "tighten_guarantee")):
                if t.get(attribute) is not None:
                    changes[(component, contract, part)] = t.get(attribute).strip()
        found.append(changes)
    return found


def ports_of(kyv, component):
    lines = kyv.split("\n")
    start = lines.index(f"COMPONENT {component}")
    ports = []
    for line in lines[start + 2:]:
        if line.startswith("    DEFINE "):
            ports.append(line.strip())
            continue
        if not line.startswith("    INPUT PORT") and not line.startswith("    OUTPUT PORT"):
            break
        ports.append("PORT " + line.split("PORT ", 1)[1])
    return ports


def entailments(tesk, work, kyv, changes, weaker, engine):
    """Problems with the claim that each changed formula is WEAKER (or
    stronger) than the one it replaces."""
    problems = []
    for (component, contract, part), new in changes.items():
        old = formula_of(kyv, component, contract, part)
        text = "COMPONENT system\n  INTERFACE\n"
        text += "".join(f"    INPUT {p}\n" if p.startswith("PORT ") else f"    {p}\n"
                        for p in ports_of(kyv, component))
        text += (f"    CONTRACT old\n      assume: TRUE;\n      guarantee: {old};\n"
                 f"    CONTRACT new\n      assume: TRUE;\n      guarantee: {new};\n")
        premise, claim = ("old", "new") if weaker else ("new", "old")
        text += f"  REFINEMENT\n    ENTAILMENT NAME e := {claim}.GUARANTEE BY {premise}.GUARANTEE;\n"
        with open(os.path.join(work, "e.kyv"), "w") as f:
            f.write(text)
        out = os.path.join(work, "e.xml")
        if os.path.exists(out):
            os.remove(out)
        try:
            done = run(tesk, work,
                       f"tesk_check_validation_prop -i e.kyv -a {engine} -f xml_no_text -o e.xml\n")
        except subprocess.TimeoutExpired as error:
            problems.append(f"entailment check ran out of time on {component}.{contract}"
                            f" part {part} ({error.timeout} s)")
            continue
        if done.returncode != 0 or not os.path.exists(out):
            problems.append(f"entailment check failed on {component}.{contract} part {part}:"
                            f"\n{done.stderr[-2000:]}")
            continue
        verdict = ed.validation_verdicts(out)[0].get("e")
        if verdict != "OK":
            problems.append(f"{component}.{contract} {'assume' if part == 0 else 'guarantee'}:"
                            f" {new} is not {'weaker' if weaker else 'stronger'} than {old}"
                            f" ({verdict})")
    return problems


def check(tesk, work, kyv, engine, tally, shared, component="system", contract="c"):
    problems = []
    for mode, flag, weaker in (("top-down", "", True), ("bottom-up", " -g s", False)):
        out = os.path.join(work, "t.xml")
        for name in os.listdir(work):
            if name == "t.xml" or re.fullmatch(r"t\.xml\d+\.kyv", name):
                os.remove(os.path.join(work, name))
        try:
            done = run(tesk, work,
                       f"tesk_tighten_contract_refinement -i s.kyv -C {contract} -c {component}"
                       f"{flag}{shared} -f xml -o t.xml\n")
        except subprocess.TimeoutExpired as error:
            problems.append(f"{mode}: tightening ran out of time ({error.timeout} s)")
            continue
        if done.returncode != 0 or "rror" in done.stderr:
            problems.append(f"{mode}: tightening failed (status {done.returncode}):\n"
                            f"{done.stderr[-2000:]}")
            continue
        if not os.path.exists(out):
            tally[f"{mode} nothing to tighten"] += 1
            continue
        found = solutions(out, component)
        tally[f"{mode} solutions"] += len(found)
        if not found:
            problems.append(f"{mode}: no solution for a refinement that holds")
        for number, changes in enumerate(found):
            verdicts = refinement_verdicts(tesk, work, replaced(kyv, changes), engine)
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            if isinstance(verdicts, str):
                problems.append(f"{mode} solution {number}: {verdicts}")
                continue
            if any(v != "OK" for c, _, _, v in verdicts if c == component):
                problems.append(f"{mode} solution {number} breaks the refinement {verdicts}:"
                                f" {changes}")
            # The specification the command wrote for this solution (the
            # one the generated scripts check) gives the same verdicts.
            written = os.path.join(work, f"t.xml{number + 1}.kyv")
            if not os.path.exists(written):
                problems.append(f"{mode} solution {number}: no {os.path.basename(written)}")
            else:
                with open(written) as f:
                    again = refinement_verdicts(tesk, work, f.read(), engine)
                with open(os.path.join(work, "s.kyv"), "w") as f:
                    f.write(kyv)
                if again != verdicts:
                    problems.append(f"{mode} solution {number}: the written specification"
                                    f" gives {again}, the solution {verdicts}")
            problems += [f"{mode} solution {number}: {p}"
                         for p in entailments(tesk, work, kyv, changes, weaker, engine)]
    return problems


def main():
    global TIMEOUT
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--mode", default="finite", choices=["finite", "word", "integer", "real"])
    parser.add_argument("--async", dest="asynchronous", action="store_true")
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--size", type=int, default=0)
    parser.add_argument("--shared", action="store_true",
                        help="c2 refined by a.k and b.k too, tightened with -s")
    parser.add_argument("--tree", type=int, metavar="DEPTH",
                        help="tree-diff's hierarchies DEPTH levels deep: every composite whose"
                        " refinement holds is tightened")
    parser.add_argument("--defines", action="store_true",
                        help="contracts read a port of theirs through a define")
    parser.add_argument("--keep")
    parser.add_argument("--timeout", type=int, default=TIMEOUT,
                        help="seconds one tesk run may take; a run past it is a problem")
    args = parser.parse_args()
    TIMEOUT = args.timeout
    ed.grow(args.size)
    tesk = os.path.abspath(args.tesk)
    engine = "ic3" if args.mode in ("integer", "real") else "bdd"
    rng = random.Random(args.seed)
    tally = collections.Counter()
    failures = checked = drawn = 0
    with tempfile.TemporaryDirectory() as work:
        while checked < args.count and drawn < 40 * args.count:
            drawn += 1
            if args.tree:
                gen = ed.Generator(rng, args.mode, False, args.size)
                root = td.Node(rng, gen, "", args.tree, args.mode)
                kyv = "".join(node.text(args.mode, args.asynchronous) for node in root.all())
                if args.defines:
                    kyv = with_defines(rng, kyv)
                verdicts = refinement_verdicts(tesk, work, kyv, engine)
                if isinstance(verdicts, str):
                    print(f"specification {drawn - 1}: {verdicts}")
                    failures += 1
                    continue
                problems = []
                for node in root.all():
                    if node.children and all(v == "OK" for c, _, _, v in verdicts
                                             if c == node.type):
                        tally["composites"] += 1
                        problems += check(tesk, work, kyv, engine, tally, "", node.type, "k")
                failures += bool(problems)
                ed.report(problems, drawn - 1, args, kyv, "tighten-")
                checked += 1
                print(f"done {checked}: {len(problems)} problems", flush=True)
                continue
            kyv = ed.random_spec(rng, args.mode, args.asynchronous, False, args.size)[0]
            if args.defines:
                kyv = with_defines(rng, kyv)
            if args.shared:
                refined = "    CONTRACT c REFINEDBY a.k, b.k;\n"
                kyv = kyv.replace(refined, refined + "    CONTRACT c2 REFINEDBY a.k, b.k;\n")
            verdicts = refinement_verdicts(tesk, work, kyv, engine)
            if isinstance(verdicts, str):
                print(f"specification {drawn - 1}: {verdicts}")
                ed.report([verdicts], drawn - 1, args, kyv, "tighten-")
                failures += 1
                continue
            if any(v != "OK" for _, _, _, v in verdicts):
                continue
            problems = check(tesk, work, kyv, engine, tally, " -s" if args.shared else "")
            failures += bool(problems)
            ed.report(problems, drawn - 1, args, kyv, "tighten-")
            checked += 1
            print(f"done {checked}: {len(problems)} problems", flush=True)
    print(f"{checked} refinements that hold of {drawn} drawn ({args.mode}"
          f"{', async' if args.asynchronous else ''}{', shared' if args.shared else ''}),"
          f" {dict(tally)}, {failures} with disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
