#!/usr/bin/env python3
"""Time of the implementation and receptiveness checks on N-bit counters.

The leaf Counter counts its input inc in an N-bit word and raises wrap at
the largest value. Its contract (always inc -> in the future wrap) holds by
construction: the counter reaches the largest value within 2^N steps. The
input is never constrained, so the implementation is receptive. Prints one
line per N with the seconds taken by tesk_check_implementation with BDDs
and with bounded model checking (-k 10), and by tesk_check_receptiveness.

Not part of the test suite:

    bench/tesk/impl-scale.py build/release/tesk [N ...]
"""
import os
import subprocess
import sys
import tempfile
import time

SPEC = """COMPONENT system
  INTERFACE
    INPUT PORT inc: boolean;
    OUTPUT PORT wrap: boolean;
  REFINEMENT
    SUB c : Counter;
    CONNECTION c.inc := inc;
    CONNECTION wrap := c.wrap;
COMPONENT Counter
  INTERFACE
    INPUT PORT inc: boolean;
    OUTPUT PORT wrap: boolean;
    CONTRACT k
      assume: always inc;
      guarantee: in the future wrap;
"""


def counter(n):
    top = (1 << n) - 1
    return (f"MODULE Counter(inc)\nVAR value : unsigned word[{n}];\n"
            f"ASSIGN init(value) := 0ud{n}_0;\n"
            f"  next(value) := inc ? value + 0ud{n}_1 : value;\n"
            f"DEFINE wrap := value = 0ud{n}_{top};\n"
            "MODULE main\nVAR inc : boolean;\nVAR Counter_inst : Counter(inc);\n"
            "DEFINE wrap := Counter_inst.wrap;\n")


def timed(tesk, work, command, verdict):
    with open(os.path.join(work, "run.cmd"), "w") as f:
        f.write(f"{command}\nquit\n")
    start = time.monotonic()
    run = subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "run.cmd"], cwd=work,
                         capture_output=True, text=True)
    seconds = time.monotonic() - start
    if run.returncode != 0 or verdict not in run.stdout:
        sys.exit(f"unexpected result of {command}:\n{run.stdout}\n{run.stderr}")
    return seconds


def main():
    tesk = os.path.abspath(sys.argv[1])
    sizes = [int(a) for a in sys.argv[2:]] or [8, 12, 16, 20, 24]
    print(f"{'N':>3} {'bdd s':>9} {'bmc -k 10 s':>12} {'receptive s':>12}")
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "c.kyv"), "w") as f:
            f.write(SPEC)
        for n in sizes:
            with open(os.path.join(work, "Counter.smv"), "w") as f:
                f.write(counter(n))
            check = "tesk_check_implementation -i c.kyv -I Counter.smv"
            bdd = timed(tesk, work, check + " -a bdd", "[OK]")
            bmc = timed(tesk, work, check + " -a bmc -k 10", "[BOUNDED OK]")
            recept = timed(tesk, work, "tesk_check_receptiveness -i c.kyv -I Counter.smv", "[OK]")
            print(f"{n:>3} {bdd:>9.2f} {bmc:>12.2f} {recept:>12.2f}", flush=True)


if __name__ == "__main__":
    main()
