#!/usr/bin/env python3
"""Fault trees of contract refinements whose cut sets are known by
construction, with every engine: the written model of each top event is
read back by the core's batch checker and brute-forced over all basic
faults, and its minimal failing sets must be the expected cut sets.

Then generated systems of 2 to 6 relays: voters, whose output is a random
monotone formula over the relays' outputs, and chains of stages (a relay, a
redundant pair or a two-of-three voter), each stage fed by the one before.
The system fails (x true, y false) exactly when the output is false with the
failed relays' outputs false and the others passing their input on, so the
cut sets are the minimal such sets of relays, found here by enumeration.

With --hybrid the same in hybrid time, where the command offers bdd, bmc
and auto, and leaf implementations (discrete models) are refused: the
cases with -m are left out, and the ones over continuous ports added.

  run-ft-cases.py [--hybrid] TESK COREBATCH [SEED]
"""
import itertools
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "drivers"))
import served  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# (specification, expected cut sets of system.pass-FAILURE_O, cached, options)
CASES = [
    ("series.kyv", [["system.a.pass-FAILURE_O"], ["system.b.pass-FAILURE_O"]], False, ""),
    ("redundant.kyv", [["system.a.pass-FAILURE_O", "system.b.pass-FAILURE_O"]], False, ""),
    ("pairs.kyv", [["system.p1.a.pass-FAILURE_O"], ["system.p1.b.pass-FAILURE_O"],
                   ["system.p2.a.pass-FAILURE_O"], ["system.p2.b.pass-FAILURE_O"]], True, ""),
    # Leaf relays extended with a stuck-at fault: its predicate is the basic fault.
    ("series.kyv", [["system.a.StuckAt.mode_is_stuck"], ["system.b.StuckAt.mode_is_stuck"]],
     False, "-m relays.map -x stuck.xml"),
    # The same with guarantees that are no invariants.
    ("series_live.kyv", [["system.a.StuckAt.mode_is_stuck"], ["system.b.StuckAt.mode_is_stuck"]],
     False, "-m relays.map -x stuck.xml"),
    ("async.kyv", [["system.a.pass-FAILURE_O"]], False, ""),
    # Arrays of instances: each element's events under its own index.
    ("voter_array.kyv", [["system.v.vote-FAILURE_O"],
                         ["system.r[0].pass-FAILURE_O", "system.r[1].pass-FAILURE_O"],
                         ["system.r[0].pass-FAILURE_O", "system.r[2].pass-FAILURE_O"],
                         ["system.r[1].pass-FAILURE_O", "system.r[2].pass-FAILURE_O"]], False, ""),
    # Three levels, an environment event over a negated environment failure
    # that is an event itself: the model must define it to be read at all.
    ("negated.kyv", [["system.pass-FAILURE_I"], ["system.s.pass-FAILURE_O"],
                     ["system.m.a.pass-FAILURE_O"], ["system.m.b.pass-FAILURE_O"]], False, ""),
    # A subcontract refining two contracts: its environment event is asked
    # about each refinement and holds where both let it fail.
    ("shared_sub.kyv", [["system.pass-FAILURE_I"], ["system.m.a.pass-FAILURE_O"]], False, ""),
    ("pair_array.kyv", [["system.p[0].a.pass-FAILURE_O"], ["system.p[0].b.pass-FAILURE_O"],
                        ["system.p[1].a.pass-FAILURE_O"], ["system.p[1].b.pass-FAILURE_O"]],
     True, ""),
    # Two fault models on the outputs of one leaf, two modes each, named
    # alike in both; one mode that its guard never lets occur.
    ("twin.kyv", [["system.a.P.mode_is_stuck", "system.a.Q.mode_is_stuck"],
                  ["system.a.P.mode_is_spike", "system.a.Q.mode_is_stuck"]],
     False, "-m twin.map -x twin.xml"),
]
# Integer, real and event ports, composed both ways, in either time domain.
TYPED_CASES = [
    ("int_redundant.kyv", [["system.pass-FAILURE_I"],
                           ["system.a.k-FAILURE_O", "system.b.k-FAILURE_O"]], False, ""),
    ("real_redundant.kyv", [["system.pass-FAILURE_I"],
                            ["system.a.k-FAILURE_O", "system.b.k-FAILURE_O"]], False, ""),
    ("event_pulse.kyv", [["system.p.k-FAILURE_O"]], False, ""),
    ("real_env_chain.kyv", [["system.pass-FAILURE_I"], ["system.a.k-FAILURE_O"],
                            ["system.b.k-FAILURE_O"]], False, ""),
    ("real_env_chain_async.kyv", [["system.pass-FAILURE_I"], ["system.a.k-FAILURE_O"],
                                  ["system.b.k-FAILURE_O"]], False, ""),
]
# Continuous ports exist in hybrid time only.
HYBRID_CASES = [
    ("real_series.kyv", [["system.a.k-FAILURE_O"], ["system.b.k-FAILURE_O"]], False, ""),
]
# In hybrid time the BDD engine refuses obligations relating real values of
# two steps, as the stuttering of an asynchronous part does.
HYBRID_NO_BDD = {"real_env_chain_async.kyv"}
LIBRARY = os.path.join(HERE, "..", "..", "..", "..", "fenk", "core", "fe")
TOP = "system.pass-FAILURE_O"


HYBRID = "--hybrid" in sys.argv[1:]
ENGINES = ("bdd", "bmc", "auto") if HYBRID else ("bdd", "bmc", "ic3")


def run_tesk(tesk, work, kyv, engine, options=""):
    script = os.path.join(work, "ft.cmd")
    with open(script, "w") as f:
        f.write("tesk_compute_fault_tree -a %s -i %s %s\nquit\n" % (engine, kyv, options))
    env = dict(os.environ, TESK_LIBRARY_PATH=LIBRARY)  # the library format fe.dtd
    time = [] if HYBRID else ["-tesk-discrete-time"]
    return subprocess.run([tesk] + time + ["-quiet", "-source", script], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600,
                          env=env)


def failing_sets(corebatch, work, model, basics):
    """The sets of faults under which, happening exactly, the top event
    holds: every assignment an invariant of its own, all in one run."""
    assignments = [dict(zip(basics, values))
                   for values in itertools.product([False, True], repeat=len(basics))]
    props = []
    for assignment in assignments:
        cond = " & ".join(("%s" if v else "!%s") % b for b, v in assignment.items()) or "TRUE"
        props.append("INVARSPEC (%s) -> !%s\n" % (cond, TOP))
    path = os.path.join(work, "probe.smv")
    with open(path, "w") as f:
        f.write(model + "".join(props))
    # One process of corebatch serves every probe.
    out = served.run([corebatch, path], work).stdout
    verdicts = re.findall(r"^-- invariant .* is (true|false)$", out, re.M)
    if len(verdicts) != len(assignments):
        raise RuntimeError("%d verdicts for %d invariants:\n%s"
                           % (len(verdicts), len(assignments), out))
    return [frozenset(b for b, v in assignment.items() if v)
            for assignment, verdict in zip(assignments, verdicts) if verdict == "false"]


def minimal(sets):
    return sorted(sorted(s) for s in sets if not any(t < s for t in sets))


def random_formula(rng, names):
    """A random monotone formula over all the names, as (kyv text, evaluator)."""
    if len(names) == 1:
        n = names[0]
        return n + ".outp", lambda up: up[n]
    cut = rng.randint(1, len(names) - 1)
    left = random_formula(rng, names[:cut])
    right = random_formula(rng, names[cut:])
    op = rng.choice(["&", "|"])
    if op == "&":
        return "(%s & %s)" % (left[0], right[0]), lambda up: left[1](up) and right[1](up)
    return "(%s | %s)" % (left[0], right[0]), lambda up: left[1](up) or right[1](up)


def stages(rng, names):
    """A chain of stages over the names, in order: each a relay, a redundant
    pair or a two-of-three voter fed by the stage before. The connections,
    the output's text and its evaluator."""
    connections, feed, parts, at = [], "x", [], 0
    while at < len(names):
        k = rng.choice([k for k in (1, 2, 3) if at + k <= len(names)])
        group = names[at:at + k]
        at += k
        connections += ["    CONNECTION %s.inp := %s;" % (r, feed) for r in group]
        outs = [r + ".outp" for r in group]
        if k == 1:
            feed = outs[0]
            parts.append(lambda up, g=group: up[g[0]])
        elif k == 2:
            feed = "(%s | %s)" % tuple(outs)
            parts.append(lambda up, g=group: up[g[0]] or up[g[1]])
        else:
            a, b, c = outs
            feed = "((%s & %s) | (%s & %s) | (%s & %s))" % (a, b, a, c, b, c)
            parts.append(lambda up, g=group: sum(up[r] for r in g) >= 2)
    # A failed stage's false output reaches the end through every later one.
    return connections, feed, lambda up: all(part(up) for part in parts)


def generated(rng, n, chain=False):
    names = ["r%d" % i for i in range(n)]
    if chain:
        connections, text, value = stages(rng, names)
    else:
        text, value = random_formula(rng, names)
        connections = ["    CONNECTION %s.inp := x;" % r for r in names]
    kyv = ["COMPONENT system", "  INTERFACE", "    INPUT PORT x: boolean;",
           "    OUTPUT PORT y: boolean;", "    CONTRACT pass", "      assume: true;",
           "      guarantee: always (x -> y);", "  REFINEMENT"]
    kyv += ["    SUB %s : Relay;" % r for r in names]
    kyv += connections
    kyv += ["    CONNECTION y := %s;" % text,
            "    CONTRACT pass REFINEDBY %s;" % ", ".join(r + ".pass" for r in names),
            "COMPONENT Relay", "  INTERFACE", "    INPUT PORT inp: boolean;",
            "    OUTPUT PORT outp: boolean;", "    CONTRACT pass", "      assume: true;",
            "      guarantee: always (outp <-> inp);"]
    failing = []
    for values in itertools.product([False, True], repeat=n):
        failed = {r for r, v in zip(names, values) if v}
        if not value({r: r not in failed for r in names}):
            failing.append(frozenset("system.%s.pass-FAILURE_O" % r for r in failed))
    return "\n".join(kyv) + "\n", text, minimal(set(failing))


def listed_cut_sets(stdout):
    """The cut sets of the top event's line, a disjunction of conjunctions."""
    m = re.search(r"^Intermediate Event: %s := (.*);$" % re.escape(TOP), stdout, re.M)
    if m is None:
        return None
    sets = []
    for cube in m.group(1).replace("(", "").replace(")", "").split("|"):
        sets.append(frozenset(v.strip() for v in cube.split("&")))
    return minimal(set(sets))


def main():
    args = [a for a in sys.argv[1:] if a != "--hybrid"]
    tesk, corebatch = args[0], args[1]
    rng = random.Random(int(args[2]) if len(args) > 2 else 1)
    failures = 0
    for i in range(15):
        kyv_text, formula, expected = generated(rng, 2 + i % 5, chain=i % 2 == 1)
        engine = ENGINES[i % 3]
        work = tempfile.mkdtemp(prefix="ft-random.")
        try:
            with open(os.path.join(work, "gen.kyv"), "w") as f:
                f.write(kyv_text)
            res = run_tesk(tesk, work, "gen.kyv", engine)
            got = listed_cut_sets(res.stdout)
            if res.returncode != 0 or got != expected:
                print("FAIL y := %s -a %s: cut sets %s, expected %s\n%s" %
                      (formula, engine, got, expected, res.stderr))
                failures += 1
            else:
                print("ok y := %s -a %s: %d cut sets" % (formula, engine, len(expected)))
        finally:
            shutil.rmtree(work)
    cases = [c for c in CASES if not (HYBRID and "-m" in c[3])] + TYPED_CASES
    if HYBRID:
        cases += HYBRID_CASES
    for kyv, expected, cached, options in cases:
        for engine in ENGINES:
            if HYBRID and engine == "bdd" and kyv in HYBRID_NO_BDD:
                continue
            work = tempfile.mkdtemp(prefix="ft-cases.")
            try:
                for name in (kyv, "relay.smv", "relays.map", "stuck.xml", "relay2.smv",
                             "twin.map", "twin.xml"):
                    shutil.copy(os.path.join(HERE, name), work)
                res = run_tesk(tesk, work, kyv, engine, options)
                label = "%s -a %s %s" % (kyv, engine, options)
                if res.returncode != 0 or "Error" in res.stderr:
                    print("FAIL %s: status %d\n%s" % (label, res.returncode, res.stderr))
                    failures += 1
                    continue
                # A bounded engine's cached region is bounded as when found.
                cached_line = "... [] [BOUND OK]\n" if engine == "bmc" else "... []\n"
                if cached != (cached_line in res.stdout):
                    print("FAIL %s: the cached analysis line is %s" % (label, "missing" if cached else "unexpected"))
                    failures += 1
                if not os.path.exists(os.path.join(work, TOP + "-model.smv")):
                    print("FAIL %s: no model written\n%s" % (label, res.stderr[-3000:]))
                    failures += 1
                    continue
                model = open(os.path.join(work, TOP + "-model.smv")).read()
                basics = re.findall(r"^  (\S+) : boolean;$", model, re.M)
                try:
                    got = minimal(set(failing_sets(corebatch, work, model, basics)))
                except RuntimeError as e:  # a model the core does not read
                    print("FAIL %s: %s" % (label, str(e)[-3000:]))
                    failures += 1
                    continue
                if got != sorted(sorted(s) for s in expected):
                    print("FAIL %s: cut sets %s, expected %s" % (label, got, expected))
                    failures += 1
                else:
                    print("ok %s: %s" % (label, got))
            finally:
                shutil.rmtree(work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
