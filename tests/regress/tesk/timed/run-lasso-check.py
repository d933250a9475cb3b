#!/usr/bin/env python3
"""The timed refinement counterexamples replayed against the contracts: each
failing check prints a lasso over the ports, which must satisfy every
subcontract's guarantee (all assumptions are TRUE) and violate the parent's,
with time diverging in the loop.

A printed lasso's last state is its loop state again, one period later. The
guarantees are bounded responses G (p -> F [0, b] q) over super-dense time:
a state with p needs a state at or after it with q at most b later. Points
inside a time elapse are no harder than the state the elapse starts from,
as the ports keep their values while time passes.

Where a regress script of this directory runs the very same command line
and script, its expected output stands for the run: the regress test holds
tesk to it byte for byte.

  run-lasso-check.py TESK
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
# (specification, engine, [(p, q, bound, holds)])
CASES = [
    ("single_weak.kyv", "ic3", [("x", "r.outp", 3, True), ("x", "r.outp", 2, False)]),
    ("relay_slow.kyv", "ic3",
     [("x", "r1.outp", 3, True), ("r1.outp", "r2.outp", 3, True), ("x", "r2.outp", 5, False)]),
    ("relay_slow.kyv", "bmc",
     [("x", "r1.outp", 3, True), ("r1.outp", "r2.outp", 3, True), ("x", "r2.outp", 5, False)]),
]


def number(text):
    return Fraction(text[2:] if text.startswith("f'") else text)


def lasso(out):
    """States (port values), deltas between them and the loop state's index."""
    states, deltas, loop, values, marked = [], [], None, {}, False
    for line in out.splitlines():
        line = line.strip()
        if line == "-- Loop starts here":
            marked = True
        elif line.startswith("-- [ discrete transition ]"):
            deltas.append(Fraction(0))
        elif line.startswith("-- [ time elapse"):
            deltas.append(number(re.search(r"delta = (\S+) \]", line).group(1)))
        elif line.startswith("-> State Ports"):
            if marked:
                loop, marked = len(states), False
            states.append(values)
            values = dict(values)
        else:
            m = re.match(r"system_inst\.(\S+) = (TRUE|FALSE)$", line)
            if m:
                values[m.group(1)] = m.group(2) == "TRUE"
                if states:
                    states[-1][m.group(1)] = values[m.group(1)]
    return states, deltas, loop


def problems(states, deltas, loop, props):
    if loop is None or len(deltas) != len(states) - 1:
        return ["no lasso"]
    if states[loop] != states[-1]:
        return ["the last state is not the loop state"]
    times = [Fraction(0)]
    for d in deltas:
        times.append(times[-1] + d)
    period, body = times[-1] - times[loop], len(states) - 1 - loop
    if period <= 0:
        return ["time does not diverge in the loop"]

    def at(k):
        if k < len(states):
            return states[k], times[k]
        rounds, offset = divmod(k - loop, body)
        return states[loop + offset], times[loop + offset] + rounds * period

    found = []
    for p, q, bound, holds in props:
        ok = True
        for i in range(len(states)):
            s, t = at(i)
            if not s[p]:
                continue
            k = i
            while at(k)[1] - t <= bound and not at(k)[0][q]:
                k += 1
            ok = ok and at(k)[1] - t <= bound
        if ok != holds:
            found.append("G (%s -> F [0, %s] %s) is %s" %
                         (p, bound, q, "true" if ok else "false"))
    return found


ARGS = ["-quiet", "-tesk-timed", "-source"]


def expected_output(script):
    """The expected standard output of a regress script of this directory
    that runs the script text with ARGS and succeeds, or None."""
    for name in sorted(os.listdir(HERE)):
        if not name.endswith(".cmd"):
            continue
        base = os.path.join(HERE, name[:-4])
        with open(base + ".cmd") as f:
            if f.read() != script:
                continue
        if os.path.exists(base + ".status") or not os.path.exists(base + ".args"):
            continue
        with open(base + ".args") as f:
            if [w for w in f.read().splitlines() if w] != ARGS + ["{cmd}"]:
                continue
        if not os.path.exists(base + ".out"):
            continue
        with open(base + ".out") as f:
            return f.read()
    return None


def run(tesk, spec, script):
    work = tempfile.mkdtemp()
    try:
        shutil.copy(os.path.join(HERE, spec), work)
        with open(os.path.join(work, "c.cmd"), "w") as f:
            f.write(script)
        return subprocess.run([tesk] + ARGS + ["c.cmd"], cwd=work,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              env=dict(os.environ, HOME=work)).stdout
    finally:
        shutil.rmtree(work)


def main():
    tesk = os.path.abspath(sys.argv[1])
    failures = 0
    for spec, engine, props in CASES:
        script = "tesk_check_refinement -i %s -a %s\nquit\n" % (spec, engine)
        out = expected_output(script)
        if out is None:
            out = run(tesk, spec, script)
        if "Trace Type: Counterexample" not in out:
            print("%s -a %s: no counterexample" % (spec, engine))
            failures += 1
            continue
        for p in problems(*lasso(out), props):
            print("%s -a %s: %s" % (spec, engine, p))
            failures += 1
    print("%d cases, %d problems" % (len(CASES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
