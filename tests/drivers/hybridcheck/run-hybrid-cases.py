#!/usr/bin/env python3
"""Verdicts of hybridcheck known by construction, and its refusals.

    run-hybrid-cases.py HYBRIDCHECK CASE_DIR

Each case runs one model with one command line and states the verdict of
every property in order, the text the error stream must hold and the exit
status. "{dir}" in an argument is a scratch directory, which a failed run
must leave empty and a run that writes (-w) and succeeds must not. A
counterexample must name only symbols of the zemo model, and the time it
lets elapse (the sum of a process's delta inputs) must reach the level the
violated bound needs.
"""
import os
import re
import subprocess
import sys
import tempfile
from fractions import Fraction

# (model, arguments, verdicts, error text, status, {process: least elapsed time}, names)
TANK_NAMES = {"t.x", "t.up", "t.delta", "t.EVENT"}
TWO_NAMES = {f"{p}.{v}" for p in "ab" for v in ("x", "up", "delta", "EVENT")}
CASES = [
    ("tank.zemo", ["-k", "12"], ["unknown", "false"], "", 0, {"t": 5}, TANK_NAMES),
    ("tank.zemo", ["-a", "sbmc", "-k", "12"], ["unknown", "false"], "", 0, {"t": 5}, TANK_NAMES),
    ("tank.zemo", ["-t", "merged", "-k", "12"], ["unknown", "false"], "", 0, {"t": 5},
     TANK_NAMES | {"delta"}),
    ("two_tanks.zemo", ["-t", "global", "-k", "10"], ["unknown", "false", "unknown"], "", 0,
     {"b": 5}, TWO_NAMES),
    ("two_tanks.zemo", ["-t", "merged", "-k", "10"], ["unknown", "false", "unknown"], "", 0,
     {"b": 5}, TWO_NAMES | {"delta"}),
    ("tank.zemo", ["-a", "kzeno", "-t", "merged", "-k", "20"], ["true", "false"], "", 0, {},
     TANK_NAMES | {"t.time"}),
    ("two_tanks.zemo", ["-a", "kzeno", "-t", "merged", "-k", "20"], ["true", "false", "true"],
     "", 0, {}, TWO_NAMES | {"a.time", "b.time"}),
    ("tank.zemo", ["-a", "kzeno", "-t", "global"], [],
     "KZeno check cannot be applied without a time variable!", 1, {}, set()),
    ("tank_invar.zemo", ["-a", "kzeno", "-t", "local"], [],
     "KZeno check cannot be applied when using local-time semantic.\n", 1, {}, set()),
    ("../discrete/relay.zemo", ["-a", "kzeno"], [],
     "This algorithm only works if the input model is continuous.\n", 1, {}, set()),
    ("tank.zemo", ["-a", "kzeno", "-t", "merged", "-w", "/nonexistent/dir/tank.smt2"], [],
     "cannot write /nonexistent/dir/tank.smt2: No such file or directory", 1, {}, set()),
    ("tank.zemo", ["-a", "kzeno", "-t", "merged", "-k", "20", "-w", "{dir}/tank.smt2"], [], "", 0,
     {}, set()),
    ("tank_der.zemo", ["-a", "kzeno", "-t", "merged", "-w", "{dir}/der.smt2"], [],
     "the model has no LTLSPEC", 1, {}, set()),
    ("tank_hreltl.zemo", ["-k", "12"], ["false"],
     "HRELTL properties can be checked only when the time variables are merged.\n", 1, {"t": 5},
     TANK_NAMES),
    ("tank_hreltl.zemo", ["-t", "merged", "-k", "12"], ["false", "unknown", "false"], "", 0,
     {"t": 5}, TANK_NAMES | {"delta"}),
    ("tank_hreltl.zemo", ["-a", "sbmc", "-t", "merged", "-k", "12"], ["false", "unknown", "false"],
     "", 0, {"t": 5}, TANK_NAMES | {"delta"}),
    ("tank_hreltl.zemo", ["-a", "kzeno", "-t", "merged", "-k", "20"], ["false", "true", "false"],
     "", 0, {}, TANK_NAMES | {"t.time"}),
    ("tank_der.zemo", ["-t", "merged", "-k", "12"], ["false"], "", 0, {}, TANK_NAMES | {"delta"}),
    ("tank_der.zemo", ["-a", "kzeno", "-t", "merged", "-k", "20"], ["false"], "", 0, {},
     TANK_NAMES | {"t.time"}),
    ("tank_der.zemo", ["-a", "kzeno", "-t", "local"], [],
     "KZeno check cannot be applied when using local-time semantic.\n", 1, {}, set()),
    ("tank_der.zemo", ["-a", "bdd"], [], "HRELTL specifications are checked with bmc, sbmc or kzeno",
     1, {}, set()),
    ("tank.zemo", ["-t", "local"], [],
     "LTL properties are not supported when using the local-time semantic.", 1, {}, set()),
    ("tank.zemo", ["-a", "bdd"], [], "Impossible to build a BDD FSM with infinite precision", 1,
     {}, set()),
    ("nonlinear.zemo", [], [],
     "The system dynamic is non-linear or the explicit solution contains transcendental "
     "functions.\nWe cannot handle this kind of dynamics.\n", 1, {}, set()),
    ("poly_disjunction.zemo", [], [], "The invariant condition is not a convex formula.", 1, {},
     set()),
]

VERDICT = re.compile(r"^-- (?:LTL|HRELTL) specification .* is (true|false|unknown)\b")
VALUE = re.compile(r"^\s+([\w.\[\]]+) = (.*)$")


def blocks(out):
    """The verdicts and, per verdict, the assignments printed below it."""
    found = []
    for line in out.splitlines():
        m = VERDICT.match(line)
        if m:
            found.append((m.group(1), []))
        elif found:
            v = VALUE.match(line)
            if v:
                found[-1][1].append((v.group(1), v.group(2)))
    return found


def main():
    hybridcheck, cases = sys.argv[1:3]
    failed = False
    scratch = tempfile.TemporaryDirectory()
    for model, args, verdicts, error, status, elapsed, names in CASES:
        what = f"{model} {' '.join(args)}"
        args = [a.replace("{dir}", scratch.name) for a in args]
        run = subprocess.run([hybridcheck, *args, os.path.join(cases, model)],
                             capture_output=True, text=True, timeout=300)
        left = os.listdir(scratch.name)
        if run.returncode != 0 and left:
            print(f"{what}: failed, but wrote {left}")
            failed = True
        if run.returncode == 0 and "-w" in args and not left:
            print(f"{what}: wrote nothing")
            failed = True
        for name in left:
            os.remove(os.path.join(scratch.name, name))
        found = blocks(run.stdout)
        if [v for v, _ in found] != verdicts:
            print(f"{what}: verdicts {[v for v, _ in found]}, expected {verdicts}")
            failed = True
        if run.returncode != status or error not in run.stderr:
            print(f"{what}: status {run.returncode} (expected {status}), stderr:\n{run.stderr}")
            failed = True
        for verdict, values in found:
            if verdict != "false":
                continue
            if not values:
                print(f"{what}: a false verdict without counterexample")
                failed = True
            strange = {n for n, _ in values} - names
            if strange:
                print(f"{what}: names outside the model: {sorted(strange)}")
                failed = True
            for process, least in elapsed.items():
                total = sum(Fraction(v.removeprefix("f'")) for n, v in values if n in (f"{process}.delta", "delta"))
                if total < least:
                    print(f"{what}: {process} lets {total} elapse, less than {least}")
                    failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
