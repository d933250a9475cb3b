#!/usr/bin/python3
"""Times one component's refinement check of one tree-diff hierarchy, engine
by engine, in discrete time.

The hierarchy is the one tree-diff.py generates as number N for SEED with
the same mode and options; the check is tesk_check_refinement -c COMPONENT
-O (the component's own obligations, not its subcomponents'). Prints each
engine's verdicts and seconds, and keeps the specification and command
scripts in --keep DIR when given.

    bench/tesk/tree-case.py TESK --seed S --hierarchy N --component C
                            [--mode finite|domains|integer] [--async]
                            [--size Z] [--depth D] [--engines bdd,ic3,bmc]
                            [--limit SECONDS] [--keep DIR]

Seed 391299, hierarchy 3, --size 2 --async, component T12 (a tableau
product of twenty components; four obligations, all NOT OK), release
build: ic3 0.4 s, bmc 0.1 s; bdd past 1,500 s while the backward
fair-state fixpoint conjoined every iterate with the reachable states,
407 s with each iterate kept as the smaller of itself and that
conjunction, 152 s to 221 s minimised against the reachable states (auto
183 s), on a loaded machine.
"""
import argparse
import importlib
import os
import random
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
td = importlib.import_module("tree-diff")
ed = td.ed


def hierarchy(seed, number, mode, asynchronous, size, depth):
    """The kyv text of tree-diff's hierarchy NUMBER for SEED."""
    if size > 0:
        ed.TOP = 3 + 2 * size
    td.widen(mode, False, False)
    rng = random.Random(seed)
    kyv = None
    for _ in range(number + 1):
        gen = ed.Generator(rng, "domains" if mode == "domains" else mode, False, size)
        root = td.Node(rng, gen, "", depth, mode)
        kyv = "".join(node.text(mode, asynchronous) for node in root.all())
    return kyv


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--hierarchy", type=int, required=True)
    parser.add_argument("--component", required=True)
    parser.add_argument("--mode", default="finite", choices=["finite", "domains", "integer"])
    parser.add_argument("--async", dest="asynchronous", action="store_true")
    parser.add_argument("--size", type=int, default=0)
    parser.add_argument("--depth", type=int, default=3)
    parser.add_argument("--engines", default="bdd,ic3,bmc")
    parser.add_argument("--limit", type=float, default=600)
    parser.add_argument("--keep")
    args = parser.parse_args()
    tesk = os.path.abspath(args.tesk)
    kyv = hierarchy(args.seed, args.hierarchy, args.mode, args.asynchronous, args.size,
                    args.depth)
    work = args.keep or tempfile.mkdtemp()
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, "s.kyv"), "w") as f:
        f.write(kyv)
    for engine in args.engines.split(","):
        bound = f" -k {ed.BOUND}" if engine == "bmc" else ""
        script = (f"set on_failure_script_quits 1\nset bmc_length {ed.BOUND}\n"
                  f"tesk_check_refinement -i s.kyv -c {args.component} -O -a {engine}{bound}"
                  f" -f xml_no_text -o r-{engine}.xml\nquit\n")
        with open(os.path.join(work, f"{engine}.cmd"), "w") as f:
            f.write(script)
        start = time.time()
        try:
            run = subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", f"{engine}.cmd"],
                                 cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                                 text=True, timeout=args.limit)
        except subprocess.TimeoutExpired:
            print(f"{engine}: past {args.limit:.0f} s")
            continue
        seconds = time.time() - start
        out = os.path.join(work, f"r-{engine}.xml")
        if run.returncode != 0 or not os.path.exists(out):
            print(f"{engine}: failed (status {run.returncode}) after {seconds:.1f} s")
            continue
        verdicts = [f"{c.get('proofType')} {c.get('contractName')} {c.find('Value').get('value')}"
                    for c in ET.parse(out).getroot().iter("CheckResult")]
        print(f"{engine}: {seconds:.1f} s; " + ", ".join(verdicts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
