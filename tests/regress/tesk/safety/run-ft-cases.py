#!/usr/bin/env python3
"""Fault trees of contract refinements whose cut sets are known by
construction, with every engine: the written model of each top event is
read back by the core's batch checker and brute-forced over all basic
faults, and its minimal failing sets must be the expected cut sets.

  run-ft-cases.py TESK COREBATCH
"""
import itertools
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# (specification, expected cut sets of system.pass-FAILURE_O, cached)
CASES = [
    ("series.kyv", [["system.a.pass-FAILURE_O"], ["system.b.pass-FAILURE_O"]], False),
    ("redundant.kyv", [["system.a.pass-FAILURE_O", "system.b.pass-FAILURE_O"]], False),
    ("pairs.kyv", [["system.p1.a.pass-FAILURE_O"], ["system.p1.b.pass-FAILURE_O"],
                   ["system.p2.a.pass-FAILURE_O"], ["system.p2.b.pass-FAILURE_O"]], True),
]
TOP = "system.pass-FAILURE_O"


def run_tesk(tesk, work, kyv, engine):
    script = os.path.join(work, "ft.cmd")
    with open(script, "w") as f:
        f.write("tesk_compute_fault_tree -a %s -i %s\nquit\n" % (engine, kyv))
    return subprocess.run([tesk, "-tesk-discrete-time", "-quiet", "-source", script], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)


def holds(corebatch, work, model, assignment):
    """Whether the top event holds when exactly the given faults happen."""
    cond = " & ".join(("%s" if v else "!%s") % b for b, v in assignment.items()) or "TRUE"
    path = os.path.join(work, "probe.smv")
    with open(path, "w") as f:
        f.write(model + "INVARSPEC (%s) -> !%s\n" % (cond, TOP))
    out = subprocess.run([corebatch, path], cwd=work, capture_output=True, text=True,
                         timeout=120).stdout
    if "is true" in out:
        return False
    if "is false" in out:
        return True
    raise RuntimeError("no verdict:\n" + out)


def minimal(sets):
    return sorted(sorted(s) for s in sets if not any(t < s for t in sets))


def main():
    tesk, corebatch = sys.argv[1], sys.argv[2]
    failures = 0
    for kyv, expected, cached in CASES:
        for engine in ("bdd", "bmc", "ic3"):
            work = tempfile.mkdtemp(prefix="ft-cases.")
            try:
                shutil.copy(os.path.join(HERE, kyv), work)
                res = run_tesk(tesk, work, kyv, engine)
                label = "%s -a %s" % (kyv, engine)
                if res.returncode != 0 or "Error" in res.stderr:
                    print("FAIL %s: status %d\n%s" % (label, res.returncode, res.stderr))
                    failures += 1
                    continue
                if cached != ("... []\n" in res.stdout):
                    print("FAIL %s: the cached analysis line is %s" % (label, "missing" if cached else "unexpected"))
                    failures += 1
                model = open(os.path.join(work, TOP + "-model.smv")).read()
                basics = re.findall(r"^  (\S+) : boolean;$", model, re.M)
                failing = []
                for values in itertools.product([False, True], repeat=len(basics)):
                    assignment = dict(zip(basics, values))
                    if holds(corebatch, work, model, assignment):
                        failing.append(frozenset(b for b, v in assignment.items() if v))
                got = minimal(set(failing))
                if got != sorted(sorted(s) for s in expected):
                    print("FAIL %s: cut sets %s, expected %s" % (label, got, expected))
                    failures += 1
                else:
                    print("ok %s: %s" % (label, got))
            finally:
                shutil.rmtree(work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
