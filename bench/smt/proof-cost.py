#!/usr/bin/env python3
"""Cost of proofs, unsat cores and interpolants on the QF_UF set.

    proof-cost.py DRIVER [COUNT] [REPEATS] [--cnf] [--instructions]

DRIVER is smtlib-run from a release build. For COUNT generated QF_UF
scripts (gen-uf.py, sizes 20 + 2i as in run-bench; with --cnf random 3-SAT
instances at the threshold over 100 + 4i Boolean constants, whose search is
not dominated by the start of the process) it times, taking the least of
REPEATS runs each (default 3):

  plain    the script as it is;
  proofs   the same with "proof_generation" on (goal: at most 3x plain);
  cores    with "unsat_core_generation" 1, and again with (get-unsat-core)
           after every unsatisfiable check-sat: the extra time of the cores
           must stay within one plain check of the script;
  itp      the assertions alternately in two groups with one check-sat
           (as diff-z3 --itp builds them), with "interpolation" on, with
           and without (get-interpolant (g1)): the extra time of the
           interpolant must stay within one plain check of that problem,
           in total and for the dearest unsat problem alone.

Prints one line per script and the totals with the ratios. With
--instructions every figure is the instruction count of one run under
valgrind's callgrind, in millions, instead of a time: the same on a busy
machine, where the times of the largest instances vary by half.
"""
import os
import subprocess
import sys
import tempfile
import time

from itp_problem import interpolation_problem

HERE = os.path.dirname(os.path.abspath(__file__))
INSTRUCTIONS = False


def counted(driver, args, path):
    with tempfile.NamedTemporaryFile() as log:
        proc = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                               f"--log-file={log.name}", driver] + args + [path],
                              capture_output=True, text=True)
        if proc.returncode != 0:
            sys.exit(f"{path} {' '.join(args)}: status {proc.returncode}: {proc.stderr.strip()}")
        collected = [line for line in open(log.name) if "Collected" in line]
    return int(collected[-1].split()[-1]) / 1e6, proc.stdout


def timed(driver, args, path, repeats):
    if INSTRUCTIONS:
        return counted(driver, args, path)
    best = None
    out = ""
    for _ in range(repeats):
        start = time.perf_counter()
        proc = subprocess.run([driver] + args + [path], capture_output=True, text=True)
        elapsed = time.perf_counter() - start
        if proc.returncode != 0:
            sys.exit(f"{path} {' '.join(args)}: status {proc.returncode}: {proc.stderr.strip()}")
        out = proc.stdout
        best = elapsed if best is None else min(best, elapsed)
    return best, out


def cnf_script(nvars, seed):
    dimacs = subprocess.run(
        [sys.executable, os.path.join(HERE, "..", "sat", "gen-cnf.py"), "random", str(nvars),
         str(seed)], capture_output=True, text=True, check=True).stdout
    out = ["(set-logic QF_UF)"] + [f"(declare-fun x{v} () Bool)" for v in range(1, nvars + 1)]
    for line in dimacs.splitlines():
        if not line or line[0] in "cp%":
            continue
        lits = [int(x) for x in line.split() if x != "0"]
        body = " ".join(f"x{l}" if l > 0 else f"(not x{-l})" for l in lits)
        out.append(f"(assert (or {body}))" if len(lits) > 1 else f"(assert {body})")
    out.append("(check-sat)")
    return "\n".join(out) + "\n"


def with_cores(text, answers):
    lines, k, checks = [], 0, 0
    for line in text.splitlines():
        if line.startswith("(assert "):
            k += 1
            line = f"(assert (! {line[len('(assert '):-1]} :named a{k}))"
        lines.append(line)
        if line.startswith("(check-sat"):
            if answers[checks] == "unsat":
                lines.append("(get-unsat-core)")
            checks += 1
    return "\n".join(lines) + "\n"


def main():
    global INSTRUCTIONS
    cnf = "--cnf" in sys.argv
    INSTRUCTIONS = "--instructions" in sys.argv
    args = [a for a in sys.argv[1:] if a not in ("--cnf", "--instructions")]
    driver = args[0]
    count = int(args[1]) if len(args) > 1 else 40
    repeats = int(args[2]) if len(args) > 2 else 3
    totals = dict(plain=0.0, proofs=0.0, cores=0.0, cores_get=0.0, itp_plain=0.0, itp=0.0,
                  itp_get=0.0)
    itp_count = 0
    worst = None  # (interpolant cost in plain checks, script) of the dearest unsat problem
    with tempfile.TemporaryDirectory() as work:
        def write(name, text):
            path = os.path.join(work, name)
            with open(path, "w") as f:
                f.write(text)
            return path

        print(f"{'script':>6} {'plain':>8} {'proofs':>8} {'cores':>8} {'+get':>8} "
              f"{'itp-chk':>8} {'itp':>8} {'+get':>8}")
        for i in range(1, count + 1):
            if cnf:
                text = cnf_script(100 + 4 * i, i)
            else:
                text = subprocess.run(
                    [sys.executable, os.path.join(HERE, "gen-uf.py"), str(i), "--size",
                     str(20 + 2 * i)], capture_output=True, text=True, check=True).stdout
            script = write(f"{i}.smt2", text)
            plain, out = timed(driver, [], script, repeats)
            answers = out.split()
            proofs, _ = timed(driver, ["-o", "proof_generation=true"], script, repeats)
            core_opts = ["-o", "unsat_core_generation=1"]
            cores, _ = timed(driver, core_opts, write(f"{i}.named.smt2", with_cores(text, ["sat"] * len(answers))), repeats)
            cores_get, _ = timed(driver, core_opts, write(f"{i}.cores.smt2", with_cores(text, answers)), repeats)
            itp_plain, _ = timed(driver, [], write(f"{i}.one.smt2", interpolation_problem(text, False, False)), repeats)
            itp_check = write(f"{i}.itp0.smt2", interpolation_problem(text, False))
            itp_opts = ["-o", "interpolation=true"]
            itp, out = timed(driver, itp_opts, itp_check, repeats)
            itp_get = itp
            if out.split()[0] == "unsat":
                itp_count += 1
                itp_get, _ = timed(driver, itp_opts, write(f"{i}.itp.smt2", interpolation_problem(text, True)), repeats)
                worst = max(worst or (-1.0, 0), ((itp_get - itp) / itp_plain, i))
            for key, value in [("plain", plain), ("proofs", proofs), ("cores", cores),
                               ("cores_get", cores_get), ("itp_plain", itp_plain), ("itp", itp),
                               ("itp_get", itp_get)]:
                totals[key] += value
            print(f"{i:>6} {plain:8.4f} {proofs:8.4f} {cores:8.4f} {cores_get:8.4f} "
                  f"{itp_plain:8.4f} {itp:8.4f} {itp_get:8.4f}")
    t = totals
    u = "M instructions" if INSTRUCTIONS else "s"
    print(f"totals: plain {t['plain']:.3f} {u}, proofs {t['proofs']:.3f} {u} "
          f"({t['proofs'] / t['plain']:.2f}x plain; goal <= 3x)")
    print(f"cores: check {t['cores']:.3f} {u}, with get-unsat-core {t['cores_get']:.3f} {u}: "
          f"the cores cost {(t['cores_get'] - t['cores']) / t['plain']:.2f} plain checks (goal <= 1)")
    print(f"interpolants ({itp_count} unsat problems): plain {t['itp_plain']:.3f} {u}, "
          f"check with interpolation {t['itp']:.3f} {u}, with get-interpolant {t['itp_get']:.3f} {u}: "
          f"the interpolants cost {(t['itp_get'] - t['itp']) / t['itp_plain']:.2f} plain checks "
          f"(goal <= 1); the worst "
          + (f"is script {worst[1]}, {worst[0]:.2f} plain checks (goal <= 1)" if worst else "is none"))


if __name__ == "__main__":
    main()
