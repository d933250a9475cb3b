#!/usr/bin/env python3
"""Time of tesk_check_refinement on pipelines of N relays.

The system's contract (always req -> always ack) is refined by the contracts
of N relays in a chain, each (always i -> always o). Every obligation is
unsatisfiable, so each engine has to prove it. Prints one line per N with the
CPU seconds taken by the BDD engine and by bounded model checking with -k 10,
in total and per obligation (there are N + 1, each over all N relays, so the
total grows as N squared when the time per obligation is linear in N). CPU
time, unlike elapsed time, hardly moves with the load of a shared machine.

The family "relays" is the system G (y <-> x) refined by N relays in series,
each G (outp <-> inp) but the last, whose guarantee is F (outp <-> inp): the
refinement fails, so each engine has to find the counterexample.

Not part of the test suite:

    bench/tesk/refine-scale.py build/release/tesk [pipeline | relays] [N ...]
"""
import os
import sys
import tempfile

from teskrun import run_command


def component(name, inp, out, assume, guarantee):
    """The lines of a component with one input, one output and contract k."""
    return [f"COMPONENT {name}", "  INTERFACE", f"    INPUT PORT {inp}: boolean;",
            f"    OUTPUT PORT {out}: boolean;", "    CONTRACT k", f"      assume: {assume};",
            f"      guarantee: {guarantee};"]


def chain(n, system, types, inp, out, parts):
    """The system (ports system[0], system[1], contract k as given) refined
    by N instances in series of types(j); parts are the component types."""
    lines = component("system", *system) + ["  REFINEMENT"]
    lines += [f"    SUB r{j} : {types(j)};" for j in range(n)]
    lines.append(f"    CONNECTION r0.{inp} := {system[0]};")
    lines += [f"    CONNECTION r{j}.{inp} := r{j - 1}.{out};" for j in range(1, n)]
    lines.append(f"    CONNECTION {system[1]} := r{n - 1}.{out};")
    lines.append("    CONTRACT k REFINEDBY " + ", ".join(f"r{j}.k" for j in range(n)) + ";")
    for part in parts:
        lines += component(*part)
    return "\n".join(lines) + "\n"


def pipeline(n):
    return chain(n, ("req", "ack", "always req", "always ack"), lambda j: "Relay", "i", "o",
                 [("Relay", "i", "o", "always i", "always o")])


def relays(n):
    """The system's G (y <-> x) refined by N relays in series, each
    G (outp <-> inp) but the last, F (outp <-> inp): the refinement fails."""
    return chain(n, ("x", "y", "TRUE", "G (y <-> x)"),
                 lambda j: "Last" if j == n - 1 else "Relay", "inp", "outp",
                 [("Relay", "inp", "outp", "TRUE", "G (outp <-> inp)"),
                  ("Last", "inp", "outp", "TRUE", "F (outp <-> inp)")])


FAMILIES = {"pipeline": (pipeline, "Summary: everything is OK"),
            "relays": (relays, "[NOT OK")}


def timed(tesk, work, options, expected):
    run, seconds = run_command(tesk, work, f"tesk_check_refinement -i p.kyv {options}")
    if run.returncode != 0 or expected not in run.stdout:
        sys.exit(f"unexpected result with {options}:\n{run.stdout}\n{run.stderr}")
    return seconds


def main():
    tesk = os.path.abspath(sys.argv[1])
    words = sys.argv[2:]
    family = words.pop(0) if words and words[0] in FAMILIES else "pipeline"
    generate, expected = FAMILIES[family]
    sizes = [int(a) for a in words] or [10, 20, 50, 100, 200, 500]
    print(f"{'N':>5} {'bdd s':>9} {'ms/oblig':>9} {'bmc -k 10 s':>12} {'ms/oblig':>9}")
    with tempfile.TemporaryDirectory() as work:
        for n in sizes:
            with open(os.path.join(work, "p.kyv"), "w") as f:
                f.write(generate(n))
            bdd = timed(tesk, work, "-a bdd", expected)
            bmc = timed(tesk, work, "-a bmc -k 10", expected)
            per = 1000.0 / (n + 1)
            print(f"{n:>5} {bdd:>9.2f} {bdd * per:>9.1f} {bmc:>12.2f} {bmc * per:>9.1f}",
                  flush=True)


if __name__ == "__main__":
    main()
