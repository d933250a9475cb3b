#!/usr/bin/env python3
"""Cost of the BDD engine in hybrid time against the number of integer
predicates, beside the default engine.

The system (integer input x, output y) guarantees, for k = 0 .. N-1,
always (x > k -> in the future y > k); it is refined by a copy (always
o = i, with the same N implications over its ports), so the refinement
holds and both engines must prove it: the BDD engine over the Boolean
abstraction of 2N predicates, each kept while time passes. Prints per N the
CPU seconds of `-a bdd` and of the default engine. When the frame of the
predicates was a temporal conjunct of the property, N = 4 took 16 s and
N = 5 more than a minute; with the frame on the transitions (release,
seconds for bdd / default): N = 4 0.07 / 0.13, 8 0.09 / 0.14, 16 0.68 /
0.28, 32 6.1 / 0.60. At N = 32 the fair-state fixpoint itself took 0.3 s:
the time was two images through the tableau's define of the all-SAT
constraint, restated over the next-state variables and multiplied with
the reached states, and the backward closures of all N + 1 fairness
constraints where the first one already left no fair state. With one-step
invariants and the frames on the machine and the pass ended at an empty
intersection (one run, loaded host, bdd before / after, default): N = 8
0.08 / 0.06, 0.12; 16 0.45 / 0.18, 0.17; 32 5.15 / 0.80, 0.85.

Not part of the test suite:

    bench/tesk/hybrid-bdd-scale.py build/release/tesk [N ...]
"""
import os
import resource
import subprocess
import sys
import tempfile


def spec(n):
    system = " and ".join(f"(x > {k} -> in the future y > {k})" for k in range(n))
    copy = " and ".join(f"(i > {k} -> in the future o > {k})" for k in range(n))
    return f"""COMPONENT system
  INTERFACE
    INPUT PORT x: integer;
    OUTPUT PORT y: integer;
    CONTRACT c
      assume: TRUE;
      guarantee: always ({system});
  REFINEMENT
    SUB a : Copy;
    CONNECTION a.i := x;
    CONNECTION y := a.o;
    CONTRACT c REFINEDBY a.k;
COMPONENT Copy
  INTERFACE
    INPUT PORT i: integer;
    OUTPUT PORT o: integer;
    CONTRACT k
      assume: TRUE;
      guarantee: always (o = i) and always ({copy});
"""


def check(tesk, work, algorithm):
    """CPU seconds of the hybrid-time refinement check; None unless every
    obligation is proved."""
    with open(os.path.join(work, "run.cmd"), "w") as f:
        f.write(f"tesk_check_refinement -i s.kyv{algorithm}\nquit\n")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    run = subprocess.run([tesk, "-quiet", "-source", "run.cmd"], cwd=work, capture_output=True,
                         text=True, timeout=900)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if run.returncode != 0 or "Summary: everything is OK." not in run.stdout:
        return None
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    tesk = os.path.abspath(sys.argv[1])
    sizes = [int(a) for a in sys.argv[2:]] or [1, 2, 4, 8, 16, 32]
    failed = False
    with tempfile.TemporaryDirectory() as work:
        print(f"{'N':>4} {'bdd s':>9} {'default s':>10} {'ratio':>7}")
        for n in sizes:
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(spec(n))
            bdd = check(tesk, work, " -a bdd")
            default = check(tesk, work, "")
            if bdd is None or default is None:
                print(f"{n:>4} a check did not prove the refinement")
                failed = True
                continue
            print(f"{n:>4} {bdd:>9.2f} {default:>10.2f} {bdd / max(default, 0.01):>7.2f}")
            sys.stdout.flush()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
