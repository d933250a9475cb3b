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
specifications): 0 disagreements.

Not part of the test suite (needs the core's batch checker from the test
tree):

    bench/tesk/template-diff.py TESK COREBATCH [--mode finite|word] [--wide]
                                [--signed] [--count N] [--seed S] [--size Z] [--keep DIR]
"""
import argparse
import collections
import importlib
import os
import re
import random
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET



ed = importlib.import_module("engine-diff")
LEAVES = ("TA", "TB")


def run(tesk, work, script):
    with open(os.path.join(work, "t.cmd"), "w") as f:
        f.write("set on_failure_script_quits 1\n" + script + "quit\n")
    return subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "t.cmd"], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("corebatch")
    parser.add_argument("--mode", default="finite", choices=["finite", "word"])
    parser.add_argument("--wide", action="store_true")
    parser.add_argument("--signed", action="store_true")
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--size", type=int, default=0)
    parser.add_argument("--keep")
    args = parser.parse_args()
    ed.SIGNED = args.signed
    ed.grow(args.size)
    tesk, corebatch = os.path.abspath(args.tesk), os.path.abspath(args.corebatch)
    rng = random.Random(args.seed)
    tally = collections.Counter()
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(args.count):
            kyv = ed.random_spec(rng, args.mode, False, args.wide, args.size)[0]
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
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
            if problems:
                failures += 1
                print(f"specification {n} (seed {args.seed}): " + "\n".join(problems))
                print(kyv)
                if args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    shutil.copy(os.path.join(work, "s.kyv"), os.path.join(
                        args.keep, f"template-{args.mode}-{args.seed}-{n}.kyv"))
            print(f"done {n}: {len(problems)} problems", flush=True)
    print(f"{args.count} specifications ({args.mode}{', wide' if args.wide else ''}),"
          f" {dict(tally)}, {failures} with disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
