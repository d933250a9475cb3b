#!/usr/bin/env python3
"""The hybrid pipeline keeps the meaning of discrete models.

    run-discrete-diff.py HYBRIDCHECK COREBATCH CASE_DIR

Every CASE_DIR/name.zemo has a twin name.smv written for the core with the
same properties. The core's batch run on the twin gives the verdicts; the
zemo model through the pipeline must give the same with the BDD check, and
with bounded model checking (plain and SBMC) the same false verdicts, every true one staying
unknown (no counterexample exists to find).
"""
import glob
import os
import re
import subprocess
import sys

VERDICT = re.compile(r"^-- (?:LTL )?specification .* is (true|false|unknown)\b")


def verdicts(cmd):
    run = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed ({run.returncode}):\n{run.stderr}")
    return [m.group(1) for m in map(VERDICT.match, run.stdout.splitlines()) if m]


def main():
    hybridcheck, corebatch, cases = sys.argv[1:4]
    failed = False
    models = sorted(glob.glob(os.path.join(cases, "*.zemo")))
    if not models:
        sys.exit("no case found")
    for zemo in models:
        name = os.path.basename(zemo)[:-5]
        expected = verdicts([corebatch, zemo[:-5] + ".smv"])
        bdd = verdicts([hybridcheck, "-a", "bdd", zemo])
        bounded = {a: verdicts([hybridcheck, "-a", a, "-k", "8", zemo]) for a in ("bmc", "sbmc")}
        wanted_bmc = ["false" if v == "false" else "unknown" for v in expected]
        if not expected or "true" not in expected or "false" not in expected:
            print(f"{name}: a case needs true and false properties: {expected}")
            failed = True
        if bdd != expected:
            print(f"{name}: bdd {bdd}, core {expected}")
            failed = True
        for algorithm, found in bounded.items():
            if found != wanted_bmc:
                print(f"{name}: {algorithm} {found}, expected {wanted_bmc}")
                failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
