#!/usr/bin/env python3
"""Time of tesk_check_validation_prop on N declared validation properties.

One specification: a system with three contracts (c0: always p, c1: never p,
c2: always (q -> p)) refined by one leaf, and N properties cycling through
five questions whose verdicts are known by construction: c0 with c2 is
consistent, c0 with c1 is not, q may eventually hold given c0, c0 entails
always (q -> p) and does not entail always q. Every verdict line is checked.

Prints one line per N with the processor seconds of the whole command (the
child's user and system time, less sensitive to a loaded machine than the
wall clock), the seconds per property, and the growth against the previous
N, in the component context and on the whole architecture (-w), where the
system hierarchy is built once per command: both should grow about linearly.

Not part of the test suite:

    bench/tesk/validation-scale.py build/release/tesk [N ...]
"""
import os
import sys
import tempfile

from teskrun import run_command

QUESTIONS = [
    ("CONSISTENCY NAME v{n} := c0.GUARANTEE, c2.GUARANTEE;", "Consistency v{n}: OK"),
    ("CONSISTENCY NAME v{n} := c0.GUARANTEE, c1.GUARANTEE;", "Consistency v{n}: NOT OK"),
    ("POSSIBILITY NAME v{n} := in the future q GIVEN c0.GUARANTEE;", "Possibility v{n}: OK"),
    ("ENTAILMENT NAME v{n} := always (q -> p) BY c0.GUARANTEE;", "Entailment v{n}: OK"),
    ("ENTAILMENT NAME v{n} := always q BY c0.GUARANTEE;", "Entailment v{n}: NOT OK"),
]


def spec(count):
    lines = ["COMPONENT system", "  INTERFACE", "    INPUT PORT q: boolean;",
             "    OUTPUT PORT p: boolean;"]
    for name, guarantee in (("c0", "always p"), ("c1", "never p"), ("c2", "always (q -> p)")):
        lines += [f"    CONTRACT {name}", "      assume: true;", f"      guarantee: {guarantee};"]
    lines += ["  REFINEMENT", "    SUB l : Leaf;", "    CONNECTION l.x := q;",
              "    CONNECTION p := l.y;"]
    lines += ["    " + QUESTIONS[n % len(QUESTIONS)][0].format(n=n) for n in range(count)]
    lines += ["COMPONENT Leaf", "  INTERFACE", "    INPUT PORT x: boolean;",
              "    OUTPUT PORT y: boolean;", "    CONTRACT k", "      assume: true;",
              "      guarantee: always y;"]
    return "\n".join(lines) + "\n"


def timed(tesk, work, count, options):
    run, seconds = run_command(tesk, work, f"tesk_check_validation_prop -i v.kyv -a bdd -s {options}")
    lines = [line.rstrip() for line in run.stdout.splitlines()]
    # With -w the verdicts name their context.
    lines = [line.replace(" IN system_inst", "") for line in lines]
    for n in range(count):
        wanted = QUESTIONS[n % len(QUESTIONS)][1].format(n=n)
        if not any(line.startswith(wanted) and line[len(wanted):len(wanted) + 1] in ("", ",")
                   for line in lines):
            sys.exit(f"N={count} {options}: no line '{wanted}'\n{run.stdout}\n{run.stderr}")
    if run.returncode != 0:
        sys.exit(f"N={count} {options}: status {run.returncode}\n{run.stderr}")
    return seconds


def main():
    tesk = os.path.abspath(sys.argv[1])
    sizes = [int(a) for a in sys.argv[2:]] or [25, 50, 100, 200]
    print(f"{'N':>5} {'s':>8} {'ms/prop':>8} {'growth':>7} {'-w s':>8} {'ms/prop':>8} {'growth':>7}")
    previous = None
    with tempfile.TemporaryDirectory() as work:
        for n in sizes:
            with open(os.path.join(work, "v.kyv"), "w") as f:
                f.write(spec(n))
            component = timed(tesk, work, n, "")
            whole = timed(tesk, work, n, "-w")
            growth = ("", "")
            if previous is not None:
                growth = (f"{component / previous[1]:.2f}", f"{whole / previous[2]:.2f}")
            print(f"{n:>5} {component:>8.2f} {component / n * 1000:>8.1f} {growth[0]:>7} "
                  f"{whole:>8.2f} {whole / n * 1000:>8.1f} {growth[1]:>7}", flush=True)
            previous = (n, component, whole)


if __name__ == "__main__":
    main()
