#!/usr/bin/env python3
"""Cost of tesk_check_refinement on pipelines of N relays.

The system's contract (always req -> always ack) is refined by the contracts
of N relays in a chain, each (always i -> always o). Every obligation is
unsatisfiable, so each engine has to prove it. Prints one line per N and
engine (BDD, and bounded model checking with -k 10): the CPU milliseconds
and the instructions counted by callgrind per obligation (there are N + 1,
each over all N relays), and how much each grew since the N before it; the
growth per doubling of N should stay near 2, the cost of one obligation
being linear in N. CPU time, unlike elapsed time, hardly moves with the load
of a shared machine; the instruction count does not move at all.

The family "relays" is the system G (y <-> x) refined by N relays in series,
each G (outp <-> inp) but the last, whose guarantee is F (outp <-> inp): the
refinement fails, so each engine has to find the counterexample.

With --hybrid, each N runs the discrete-time BDD check beside the hybrid-time
check with tesk's default engine there (k-zeno over the SMT IC3 engine), and
prints both CPU milliseconds per obligation and their ratio, hybrid over
discrete; the goal is a ratio within 10 at each N (callgrind is not used).
Release, one run on a host loaded to about 29 on 15 cores, N = 2/5/10/20/
30/40, ratio (k-zeno ms / BDD ms per obligation):
  pipeline 6.3/6.1/4.3/3.1/2.7/2.4 (47/37/33/36/46/48 against
  7.6/6.1/7.8/11.6/17.0/20.4); in instructions at N = 40 7.87 G against
  1.83 G (4.3);
  relays 7.5/7.5/8.3/9.0/10.4/13.0 (51/30/19/12.4/11.8/11.5 against
  6.8/4.0/2.3/1.4/1.1/0.9); in instructions at N = 2/10/20/40 0.45/0.72/
  0.94/2.07 G against 25/35/49/72 M.
Each hybrid-time check builds several environments, each with a
decision-diagram manager; their 8 MB computed caches were cleared whole
(the allocator reused freed blocks) until the cache came from freshly mapped
pages: pipeline N = 10 took 1.84 G instructions before, 1.00 G after, and
the pipeline ratios were 7.2/8.9/11.9/7.8/5.1 at N = 2/5/10/20/40. Left
above the goal: relays from N = 30. The BDD check finds the counterexample
of the one failing obligation in about a millisecond; k-zeno's lasso search
in the SMT IC3 engine (over 90% of its instructions, in blocking and
abstraction refinement) grows about linearly in N from a far larger start.

Only one obligation of a relay chain reaches the k-zeno engine (the
refinement's own, which fails); the environments' are settled before it,
so the per-obligation figure is that one IC3 search spread over N + 1.
Cutting constant costs under it without changing its search (priming an
atom rebuilt a map over every state variable per call; bound comparisons
were calls into the rational type; the decision heap took two comparisons
a level per pop), release, host loaded to 14-18 on 15 cores, medians of
three runs, N = 2/5/10/20/30/40:
  relays 5.9/8.5/8.3/8.5/12.1/12.9 (57.7/42.2/25.8/15.7/15.8/15.4 against
  8.2/5.0/3.1/1.8/1.3/1.1); in instructions at N = 2/10/20/40 0.41/0.65/
  0.86/1.87 G (were 0.45/0.72/0.94/2.07 G), the output byte-identical;
  run against the binary before in turn 15 times at N = 40, CPU time
  0.944 of it (median);
  pipeline 6.5/5.6/4.0/3.3/2.7/2.0.
Still above the goal: relays from N = 30. The rest is the search itself
(the SMT solver's propagation, decisions and the simplex, each query of
the frames and of the initial states) and about 10,000 more page faults
than a discrete-time run, fixed in N: a node pool for each of the SMT
environments made, node tables cleared when made, and one full flush of an
untouched decision-diagram cache.

Then the costs outside the search, fixed in N and the same output: every new
1 MiB chunk of the SMT solver's cell pools had all its cells threaded (so
every page written) where a fresh environment uses a few; node managers and
decision-diagram managers cleared tables they mostly never fill; a reordering
flushed by reading all of an 8 MB computed cache holding a few hundred
entries; the SMT IC3 engine read the process CPU clock (a system call) around
every solver check for statistics nobody printed (11,086 calls at N = 40).
Page faults of a k-zeno run N = 2/10/20/40 14.6/15.2/15.7/17.6 k -> 5.0/5.7/
6.4/8.2 k (the BDD check's 2.9/3.6/4.2/5.1 k -> 2.2/2.9/3.5/4.3 k); peak
memory at N = 40 69.6 -> 41.1 MiB; instructions at N = 2/40 0.41/1.86 G ->
0.39/1.84 G. Release, host loaded to 28-32 on 15 cores, CPU ms per run
(median of seven, the two builds in turn), N = 2/5/10/20/30/40:
  k-zeno before 240/258/316/368/551/676, after 177/195/263/302/470/605;
  bdd before 30/32/35/42/51/52, after 24/26/30/36/44/49;
  ratio before 8.0/8.2/9.0/8.9/10.8/12.9, after 7.3/7.5/8.7/8.5/10.8/12.5.
The startup both runs share shrank with the cuts too, so the ratio moved
little: above the goal from N = 30. What is left is the IC3 search itself
(the decision heap's pops and inserts about 15% of its time, propagation
11%, the checks against the initial states 9% of its instructions), which
no cut of this kind reaches without changing the search and its traces.

Then the checks against the initial states moved to a small solver of their
own (the initial formulas and the unlabelled permanent ones): on the
engine's main solver a satisfiable check decided every variable of the
transition relation too, and each check left its activities and phases to
the next query. The relays' output stayed byte-identical (the 72 outputs
without -v of relays and pipeline, N = 2-40, default, -a bdd, -a bmc, both
time domains). Instructions of the k-zeno run at N = 30/40 1.27/1.70 G ->
1.01/1.12 G; CPU time against the binary before, in turn 15 times, 0.80/0.74
of it (medians). Release, host loaded to 10-12 on 15 cores, CPU ms per run
(medians of seven, the two builds in turn), N = 2/5/10/20/30/40:
  k-zeno before 143/166/211/284/377/474, after 131/151/187/225/310/353;
  bdd before 22/25/30/30/38/43, after 21/31/30/30/36/41;
  ratio before 6.5/6.6/6.9/9.5/10.0/11.1, after 6.2/4.9/6.2/7.6/8.6/8.6.
A second such run at load 25: ratio before 5.8/6.4/5.3/8.2/9.1/9.9, after
5.3/6.2/6.0/6.5/8.8/6.6. Within the goal of 10 at each N.

A 32-bit counter that bmc only bounds (tests/regress/tesk/refinement/
counter32.kyv, discrete time, release): -a ic3 proves it in 0.03 s; -a bmc
gives "[BOUND OK]" in 0.05 s at -k 10 and 18.6 s at -k 100; -a auto, the BDD
engine on this finite spec, proves it in 18 s.

Not part of the test suite (valgrind must be on the PATH):

    bench/tesk/refine-scale.py build/release/tesk [--hybrid] [pipeline | relays] [N ...]
"""
import os
import re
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


ENGINES = (("bdd", "-a bdd"), ("bmc -k 10", "-a bmc -k 10"))


def checked(run, options, expected):
    if run.returncode != 0 or expected not in run.stdout:
        sys.exit(f"unexpected result with {options}:\n{run.stdout}\n{run.stderr}")


def instructions(tesk, work, options, expected):
    """The instructions callgrind counts for one run."""
    out = os.path.join(work, "callgrind.out")
    run, _ = run_command(tesk, work, f"tesk_check_refinement -i p.kyv {options}",
                         ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"])
    os.remove(out)
    checked(run, options, expected)
    found = re.search(r"Collected : (\d+)", run.stderr)
    if found is None:
        sys.exit(f"no instruction count from callgrind:\n{run.stderr}")
    return int(found.group(1))


def growth(now, before):
    return f"{now / before:>6.2f}x" if before else f"{'':>7}"


def ms_per_obligation(tesk, work, n, options, expected, discrete=True):
    run, seconds = run_command(tesk, work, f"tesk_check_refinement -i p.kyv {options}",
                               discrete=discrete)
    checked(run, options, expected)
    return 1000.0 * seconds / (n + 1)


def hybrid_beside_discrete(tesk, generate, expected, sizes):
    print(f"{'N':>5} {'bdd ms/oblig':>13} {'kzeno ms/oblig':>15} {'ratio':>6}")
    with tempfile.TemporaryDirectory() as work:
        for n in sizes:
            with open(os.path.join(work, "p.kyv"), "w") as f:
                f.write(generate(n))
            bdd = ms_per_obligation(tesk, work, n, "-a bdd", expected)
            kzeno = ms_per_obligation(tesk, work, n, "", expected, discrete=False)
            print(f"{n:>5} {bdd:>13.1f} {kzeno:>15.1f} {kzeno / bdd:>6.1f}", flush=True)


def main():
    tesk = os.path.abspath(sys.argv[1])
    words = sys.argv[2:]
    hybrid = "--hybrid" in words
    words = [w for w in words if w != "--hybrid"]
    family = words.pop(0) if words and words[0] in FAMILIES else "pipeline"
    generate, expected = FAMILIES[family]
    if hybrid:
        hybrid_beside_discrete(tesk, generate, expected, [int(a) for a in words] or [2, 5, 10, 20, 40])
        return
    sizes = [int(a) for a in words] or [20, 40, 80, 160, 320]
    print(f"{'N':>5} {'engine':<10} {'ms/oblig':>9} {'growth':>7} {'Minstr/oblig':>13} {'growth':>7}")
    previous = {}
    with tempfile.TemporaryDirectory() as work:
        for n in sizes:
            with open(os.path.join(work, "p.kyv"), "w") as f:
                f.write(generate(n))
            for engine, options in ENGINES:
                ms = ms_per_obligation(tesk, work, n, options, expected)
                minstr = instructions(tesk, work, options, expected) / (n + 1) / 1e6
                last_ms, last_minstr = previous.get(engine, (0, 0))
                print(f"{n:>5} {engine:<10} {ms:>9.1f} {growth(ms, last_ms)} {minstr:>13.2f} "
                      f"{growth(minstr, last_minstr)}", flush=True)
                previous[engine] = (ms, minstr)


if __name__ == "__main__":
    main()
