#!/usr/bin/env python3
"""Time of tesk_check_refinement on a contract with a guarantee N conditions long.

A relay on integer ports guarantees the conjunction of N copies of
o + 1 >= i, a left-nested chain N levels deep, refined against a system that
asks for o >= 0 (which fails at once, so the time is the walks over the deep
formula, not the search). Prints one line per N with the CPU seconds of the
check with SMT bounded model checking at -k 3, whose walks (flattening, type
checking, predicate normalisation, translation) each go through the chain;
the total should grow about linearly in N.

Not part of the test suite:

    bench/tesk/deep-scale.py build/release/tesk [N ...]
"""
import os
import sys
import tempfile

from teskrun import run_command


def contract(n):
    guarantee = " & ".join(["o + 1 >= i"] * n)
    return f"""COMPONENT system
  INTERFACE
    INPUT PORT x: integer;
    OUTPUT PORT y: integer;
    CONTRACT c
      assume: always x >= 0;
      guarantee: always y >= 0;
  REFINEMENT
    SUB a : Shift;
    CONNECTION a.i := x;
    CONNECTION y := a.o;
    CONTRACT c REFINEDBY a.k;
COMPONENT Shift
  INTERFACE
    INPUT PORT i: integer;
    OUTPUT PORT o: integer;
    CONTRACT k
      assume: always i >= 0;
      guarantee: always ({guarantee});
"""


def timed(tesk, work):
    run, seconds = run_command(tesk, work, "tesk_check_refinement -i d.kyv -a bmc -k 3")
    if run.returncode != 0 or "[NOT OK, and trace 1 is a ctx]" not in run.stdout:
        sys.exit(f"unexpected result:\n{run.stdout[-2000:]}\n{run.stderr[-2000:]}")
    return seconds


def main():
    tesk = os.path.abspath(sys.argv[1])
    sizes = [int(a) for a in sys.argv[2:]] or [12500, 25000, 50000, 100000]
    print(f"{'N':>7} {'CPU s':>8} {'us/level':>9}")
    with tempfile.TemporaryDirectory() as work:
        for n in sizes:
            with open(os.path.join(work, "d.kyv"), "w") as f:
                f.write(contract(n))
            seconds = timed(tesk, work)
            print(f"{n:>7} {seconds:>8.2f} {seconds * 1e6 / n:>9.1f}", flush=True)


if __name__ == "__main__":
    main()
