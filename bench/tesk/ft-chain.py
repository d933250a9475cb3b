#!/usr/bin/env python3
"""Growth of tesk_compute_fault_tree with the size of the architecture.

Families (N = 2 to 32 by default):
  chain  the system G (y <-> x) refined by N relays G (outp <-> inp) in
         series: N cut sets of one relay each;
  pairs  the same over N redundant pairs in series, each pair refined by
         two relays whose outputs are or-ed: the type Pair is analysed once,
         the other N - 1 instances reuse its region ("[]").

Prints per N the CPU seconds of the run, the obligations analysed, those
taken from the cache and the seconds per component; with each type analysed
once per parent the time should grow near linearly in N.

Not part of the test suite:

    bench/tesk/ft-chain.py build/release/tesk [chain | pairs] [N ...]
"""
import os
import sys
import tempfile

from teskrun import run_command


def relay(name="Relay"):
    return [f"COMPONENT {name}", "  INTERFACE", "    INPUT PORT inp: boolean;",
            "    OUTPUT PORT outp: boolean;", "    CONTRACT pass", "      assume: true;",
            "      guarantee: always (outp <-> inp);"]


def series(n, sub, guarantee="always (outp <-> inp)", name="system", ports=("x", "y")):
    x, y = ports
    lines = [f"COMPONENT {name}", "  INTERFACE", f"    INPUT PORT {x}: boolean;",
             f"    OUTPUT PORT {y}: boolean;", "    CONTRACT pass", "      assume: true;",
             f"      guarantee: {guarantee};", "  REFINEMENT"]
    lines += [f"    SUB r{j} : {sub};" for j in range(n)]
    lines.append(f"    CONNECTION r0.inp := {x};")
    lines += [f"    CONNECTION r{j}.inp := r{j - 1}.outp;" for j in range(1, n)]
    lines.append(f"    CONNECTION {y} := r{n - 1}.outp;")
    lines.append("    CONTRACT pass REFINEDBY " + ", ".join(f"r{j}.pass" for j in range(n)) + ";")
    return lines


def chain(n):
    return "\n".join(series(n, "Relay", "always (y <-> x)") + relay()) + "\n"


def pairs(n):
    pair = ["COMPONENT Pair", "  INTERFACE", "    INPUT PORT inp: boolean;",
            "    OUTPUT PORT outp: boolean;", "    CONTRACT pass", "      assume: true;",
            "      guarantee: always (inp -> outp);", "  REFINEMENT", "    SUB a : Relay;",
            "    SUB b : Relay;", "    CONNECTION a.inp := inp;", "    CONNECTION b.inp := inp;",
            "    CONNECTION outp := a.outp | b.outp;", "    CONTRACT pass REFINEDBY a.pass, b.pass;"]
    return "\n".join(series(n, "Pair", "always (x -> y)") + pair + relay()) + "\n"


FAMILIES = {"chain": chain, "pairs": pairs}


def main():
    tesk = os.path.abspath(sys.argv[1])
    words = sys.argv[2:]
    family = words.pop(0) if words and words[0] in FAMILIES else "chain"
    sizes = [int(a) for a in words] or [2, 4, 8, 16, 32]
    print(f"{'N':>4} {'cpu s':>8} {'analysed':>9} {'cached':>7} {'s/component':>12}")
    with tempfile.TemporaryDirectory() as work:
        for n in sizes:
            with open(os.path.join(work, "ft.kyv"), "w") as f:
                f.write(FAMILIES[family](n))
            run, seconds = run_command(tesk, work, "tesk_compute_fault_tree -a bdd -i ft.kyv")
            if run.returncode != 0 or "Intermediate Event: system.pass-FAILURE_O" not in run.stdout:
                sys.exit(f"unexpected result for N = {n}:\n{run.stdout}\n{run.stderr}")
            analysed = run.stdout.count("Local Faults Dependencies")
            cached = run.stdout.count("... []")
            print(f"{n:>4} {seconds:>8.2f} {analysed:>9} {cached:>7} {seconds / (n + 1):>12.3f}",
                  flush=True)


if __name__ == "__main__":
    main()
