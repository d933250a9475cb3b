#!/usr/bin/env python3
"""Replays the counterexamples of a refinement check on their obligations.

For a kyv specification, tesk checks refinement with the XML result document
and writes the proof obligations as SMV models. Each "Trace" of the document
becomes a step counter that walks through the trace's states (looping back
to the first state marked "startLoop") and pins the variables to the trace's
values; the obligation's LTLSPEC is negated, so that the core's batch run
answers "false" exactly when the pinned model still has a run satisfying the
obligation, which is what a counterexample of refinement must give.

Not part of the test suite:

    bench/tesk/refine-replay.py build/test/tesk build/test/tests/corebatch spec.kyv [algorithm]

or, over several specifications, or over the random specifications of
refine-diff.py (count and seed as there; run with the system python):

    bench/tesk/refine-replay.py TESK COREBATCH -a ALGORITHM spec.kyv ...
    bench/tesk/refine-replay.py TESK COREBATCH -a ALGORITHM --random COUNT [SEED [SIZE]]

Seeds 385681 to 385700 (release build, -a ic3), after the SMT IC3's
preimage began to project only the step literals its transition needs:
10 random specifications each, then 10 each at size 1: 617 traces
replayed in 400 specifications, 0 failed.
"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "drivers"))
import served  # noqa: E402


def loop_starts(trace):
    """The states a lasso may loop back to: a trace that does not record the
    engine's loop marks every state equal to the last one, and the
    counterexample holds for one of them."""
    states = trace.findall("State")
    return [i for i, s in enumerate(states) if s.get("startLoop") == "true"] or [0]


def assignments(state, inputs):
    """The state's values, or the inputs that led into it."""
    return [f"{a.get('variable')} = {a.get('value')}" for section in state.iter("Section")
            if (section.get("name") != "State Ports") == inputs
            for a in section.iter("Assignment")]


def pinned_model(smv, trace, loop):
    """The obligation restricted to the lasso that runs through the trace's
    states and, from its last state, which repeats the state LOOP, goes on
    as from that state."""
    states = trace.findall("State")
    last = len(states) - 1
    after_last = loop + 1 if loop < last else last
    # A range of one value would make the counter a constant.
    lines = ["VAR", f"  replay_step : 0..{max(last, 1)};", "ASSIGN", "  init(replay_step) := 0;",
             "  next(replay_step) := case"]
    lines += [f"    replay_step = {i} : {i + 1};" for i in range(last)]
    lines += [f"    TRUE : {after_last};", "  esac;"]
    for i, state in enumerate(states):
        values = assignments(state, False)
        if values:
            lines.append(f"INVAR replay_step = {i} -> ({' & '.join(values)});")
        # Inputs belong to the transition into their state.
        into = [i - 1] + ([last] if i == after_last and i > 0 else [])
        values = assignments(state, True)
        for step in into if values and i > 0 else []:
            lines.append(f"TRANS replay_step = {step} -> ({' & '.join(values)});")
    spec = re.search(r"LTLSPEC\s*(.*?);\s*$", smv, re.S)
    if spec is None:
        sys.exit("no LTLSPEC in the obligation file")
    body = smv[:spec.start()] + "\n".join(lines) + "\nLTLSPEC !(" + spec.group(1) + ");\n"
    return body


def replay(tesk, corebatch, name, text, algorithm):
    """Replays the traces of one specification: (replayed, failed)."""
    return replay_all(tesk, corebatch, name, text, [algorithm])[algorithm]


def replay_all(tesk, corebatch, name, text, algorithms):
    """Replays the traces of one specification that each of ALGORITHMS
    finds: {algorithm: (replayed, failed)}. One run of tesk checks with them
    all (reset between them) and then writes the obligations."""
    found = {}
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, name), "w") as f:
            f.write(text)
        with open(os.path.join(work, "run.cmd"), "w") as f:
            f.write("reset\n".join(f"tesk_check_refinement -i {name} -a {algorithm}"
                                   f" -f xml_no_text -o res-{algorithm}.xml\n"
                                   for algorithm in algorithms) +
                    "tesk_print_proof_obligations\nquit\n")
        subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "run.cmd"], cwd=work,
                       check=True, capture_output=True)
        for algorithm in algorithms:
            found[algorithm] = replay_document(corebatch, work, name,
                                               os.path.join(work, f"res-{algorithm}.xml"))
    return found


def replay_document(corebatch, work, name, document):
    """Replays the traces of the result DOCUMENT on the obligations in WORK:
    (replayed, failed)."""
    replayed = failures = 0
    root = ET.parse(document).getroot()
    for component in root.iter("Component"):
        for contract in component.iter("Contract"):
            for check in contract.iter("CheckResult"):
                trace = check.find("Trace")
                if trace is None:
                    continue
                suffix = "i" if check.get("proofType") == "implementation" else \
                    "e_" + check.get("contractName")
                obligation = (f"{name}_{component.get('type')}_{contract.get('name')}_"
                              f"{suffix}.smv")
                with open(os.path.join(work, obligation)) as f:
                    smv = f.read()
                replayed += 1
                for loop in loop_starts(trace):
                    model = pinned_model(smv, trace, loop)
                    with open(os.path.join(work, "replay.smv"), "w") as f:
                        f.write(model)
                    # Only the verdict matters here, not the driver's leaks. One
                    # process of the driver serves every replay: a start and exit
                    # under the sanitizers cost more than most replays.
                    run = served.run([corebatch, "replay.smv"], work,
                                     env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
                    if run.returncode == 0 and "is false" in run.stdout:
                        break
                else:
                    failures += 1
                    print(f"{obligation}: the trace does not satisfy the obligation\n"
                          f"{run.stdout}{run.stderr}\n{model}")
    return replayed, failures


def specifications(args):
    """(file name, text) of each specification the arguments name."""
    if args[0] != "--random":
        for path in args:
            with open(path) as f:
                yield os.path.basename(path), f.read()
        return
    import importlib.util
    here = os.path.dirname(os.path.abspath(__file__))
    loader = importlib.util.spec_from_file_location("refine_diff",
                                                    os.path.join(here, "refine-diff.py"))
    diff = importlib.util.module_from_spec(loader)
    loader.loader.exec_module(diff)
    import random
    rng = random.Random(int(args[2]) if len(args) > 2 else 1)
    diff.SIZE = int(args[3]) if len(args) > 3 else 0
    for n in range(int(args[1])):
        kyv, _, system = diff.random_spec(rng)
        diff.random_validation(rng, kyv, system)  # keeps the sequence of refine-diff.py
        yield f"r{n}.kyv", kyv


def main():
    tesk, corebatch = (os.path.abspath(a) for a in sys.argv[1:3])
    args = sys.argv[3:]
    if args and args[0] == "-a":
        algorithm, args = args[1], args[2:]
    else:
        algorithm = args[1] if len(args) > 1 else "bdd"
        args = args[:1]
    replayed = failures = specs = 0
    for name, text in specifications(args):
        done, failed = replay(tesk, corebatch, name, text, algorithm)
        specs += 1
        replayed += done
        failures += failed
    print(f"{specs} specifications, {replayed} traces replayed, {failures} failed")
    return 1 if failures or replayed == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
