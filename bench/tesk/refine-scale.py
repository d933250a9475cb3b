#!/usr/bin/env python3
"""Time of tesk_check_refinement on pipelines of N relays.

The system's contract (always req -> always ack) is refined by the contracts
of N relays in a chain, each (always i -> always o). Every obligation is
unsatisfiable, so each engine has to prove it. Prints one line per N with the
seconds taken by the BDD engine and by bounded model checking with -k 10.

Not part of the test suite:

    bench/tesk/refine-scale.py build/release/tesk [N ...]
"""
import os
import subprocess
import sys
import tempfile
import time


def pipeline(n):
    refiners = ", ".join(f"r{j}.k" for j in range(n))
    lines = ["COMPONENT system", "  INTERFACE", "    INPUT PORT req: boolean;",
             "    OUTPUT PORT ack: boolean;", "    CONTRACT c", "      assume: always req;",
             "      guarantee: always ack;", "  REFINEMENT"]
    lines += [f"    SUB r{j} : Relay;" for j in range(n)]
    lines.append("    CONNECTION r0.i := req;")
    lines += [f"    CONNECTION r{j}.i := r{j - 1}.o;" for j in range(1, n)]
    lines.append(f"    CONNECTION ack := r{n - 1}.o;")
    lines.append(f"    CONTRACT c REFINEDBY {refiners};")
    lines += ["COMPONENT Relay", "  INTERFACE", "    INPUT PORT i: boolean;",
              "    OUTPUT PORT o: boolean;", "    CONTRACT k", "      assume: always i;",
              "      guarantee: always o;"]
    return "\n".join(lines) + "\n"


def timed(tesk, work, options):
    with open(os.path.join(work, "run.cmd"), "w") as f:
        f.write(f"tesk_check_refinement -i p.kyv {options}\nquit\n")
    start = time.monotonic()
    run = subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "run.cmd"], cwd=work,
                         capture_output=True, text=True)
    seconds = time.monotonic() - start
    if run.returncode != 0 or "Summary: everything is OK" not in run.stdout:
        sys.exit(f"unexpected result with {options}:\n{run.stdout}\n{run.stderr}")
    return seconds


def main():
    tesk = os.path.abspath(sys.argv[1])
    sizes = [int(a) for a in sys.argv[2:]] or [10, 20, 50, 100, 200, 500]
    print(f"{'N':>5} {'bdd s':>9} {'bmc -k 10 s':>12}")
    with tempfile.TemporaryDirectory() as work:
        for n in sizes:
            with open(os.path.join(work, "p.kyv"), "w") as f:
                f.write(pipeline(n))
            bdd = timed(tesk, work, "-a bdd")
            bmc = timed(tesk, work, "-a bmc -k 10")
            print(f"{n:>5} {bdd:>9.2f} {bmc:>12.2f}", flush=True)


if __name__ == "__main__":
    main()
