#!/usr/bin/python3
"""Instantiation and assignment enumeration against their sizes.

1. tesk_instantiate_parametric_arch on a chain of N inverters (an array of
   N subcomponents): one line per N with the CPU seconds; the time should
   grow about linearly in N up to N = 1,000.
2. The 256 assignments of a 4-parameter assumption (each parameter 1..4),
   enumerated by tesk_instantiate_automatically_arch on a one-component
   model (no subcomponent, so the time is the enumeration, 256 small
   instantiations and their files),
   beside z3 enumerating the same assumption with blocking clauses; the
   ratio should stay at most 3.

Not part of the test suite (needs python3-z3):

    bench/tesk/param-scale.py build/release/tesk [N ...]
"""
import os
import resource
import subprocess
import sys
import tempfile
import time

import z3

from paramchain import chain

FOUR = """COMPONENT system
  INTERFACE
    PARAMETER a : integer;
    PARAMETER b : integer;
    PARAMETER c : integer;
    PARAMETER d : integer;
    PARAMETER ASSUMPTIONS a >= 1 & a <= 4 & b >= 1 & b <= 4 & c >= 1 & c <= 4 & d >= 1 & d <= 4;
    OUTPUT PORT o : array a of boolean;
"""


def run(tesk, work, command):
    with open(os.path.join(work, "run.cmd"), "w") as f:
        f.write(command + "\nquit\n")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "run.cmd"],
                          cwd=work, capture_output=True, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return done, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def z3_enumeration():
    names = [z3.Int(v) for v in "abcd"]
    solver = z3.Solver()
    for v in names:
        solver.add(v >= 1, v <= 4)
    start = time.process_time()
    count = 0
    while solver.check() == z3.sat:
        model = solver.model()
        solver.add(z3.Or([v != model[v] for v in names]))
        count += 1
    return count, time.process_time() - start


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    tesk = os.path.abspath(sys.argv[1])
    sizes = [int(a) for a in sys.argv[2:]] or [10, 100, 250, 500, 1000]
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "chain.kyv"), "w") as f:
            f.write(chain(["n"], None, False))
        for n in sizes:
            done, seconds = run(tesk, work, f'tesk_instantiate_parametric_arch -i chain.kyv '
                                            f'-p "n = {n}" -o out.kyv')
            ok = "successfull instantiated" in done.stdout
            print(f"instantiate n={n}: {seconds:.2f} s{'' if ok else ' FAILED'}")
        with open(os.path.join(work, "four.kyv"), "w") as f:
            f.write(FOUR)
        done, seconds = run(tesk, work, "tesk_instantiate_automatically_arch -i four.kyv")
        count, z3_seconds = z3_enumeration()
        made = [line for line in done.stdout.splitlines() if "were instantiated" in line]
        print(f"enumerate 4 parameters: tesk {seconds:.2f} s ({made[0] if made else 'FAILED'}), "
              f"z3 {z3_seconds:.2f} s for {count}, ratio {seconds / max(z3_seconds, 1e-3):.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
