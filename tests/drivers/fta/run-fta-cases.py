#!/usr/bin/env python3
"""Minimal cut sets and probabilities of the fta driver against brute force.

    run-fta-cases.py FTA COREBATCH

Every model has frozen fault variables and a failure that is the violation
of its property. The minimal cut sets the driver prints must equal the
minimal failing fault combinations found by fixing the faults by INIT in
every one of the 2^n ways and asking the core's batch run (BDD, and bounded
model checking up to 20 steps for the hand-made systems), with both of
the driver's engines (BDD and bounded model checking); for random
systems the combinations are also checked against the condition evaluated
here, and the same failures written as HRELTL specifications of the
failing runs give the same cut sets by SMT bounded model checking.
"Probability = " must equal the exact value a fractions computation
gives, and so must the value the written ".py" function prints.
"""

import contextlib
import io
import itertools
import os
import random
import re
import runpy
import subprocess
import sys
import tempfile
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import served  # noqa: E402

FTA, COREBATCH = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def task_xml(faults, probs, latent=(), causes=()):
    lines = ["<travine>", "  <fmlist>"]
    for f in faults:
        body = ""
        if f in latent:
            body = '<latent probability="%s"/>' % latent[f]
        lines.append('    <fm name="%s" nominal_value="FALSE" probability="%s" history="%s">%s</fm>'
                     % (f, probs[f], f, body))
    lines.append("  </fmlist>")
    if causes:
        lines.append("  <cclist>")
        for name, var, members in causes:
            lines.append('    <cc name="%s" fm="%s">' % (name, var))
            for m in members:
                lines.append('      <cc_mode name="%s" low="0" high="1"/>' % m)
            lines.append("    </cc>")
        lines.append("  </cclist>")
    lines.append("</travine>")
    return "\n".join(lines) + "\n"


def model(faults, body, prop, inits=None):
    out = ["MODULE main", "FROZENVAR"]
    out += ["  %s : boolean;" % f for f in faults]
    out.append(body)
    if inits is not None:
        out.append("ASSIGN")
        out += ["  init(%s) := %s;" % (f, "TRUE" if v else "FALSE") for f, v in inits.items()]
    out.append(prop)
    return "\n".join(out) + "\n"


def run(cmd, cwd):
    # The driver runs some two hundred times, corebatch over a hundred: one
    # process of each serves all their runs.
    if cmd[0] in (FTA, COREBATCH):
        return served.run(cmd, cwd)
    return subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)


def minimal(sets):
    sets = [frozenset(s) for s in sets]
    return sorted({s for s in sets if not any(o < s for o in sets)},
                  key=lambda s: (len(s), sorted(s)))


def fta_cutsets(out):
    if "MINIMAL CUT SETS" in out:
        return report_cutsets(out)
    return [frozenset(line.split()[2:]) for line in out.splitlines()
            if line.startswith("cut set:")]


def report_cutsets(out):
    """The numbered report of the layered enumeration, in the order of
    minimal()."""
    body = out.split("MINIMAL CUT SETS")[1].split("STATISTICS")[0]
    sets = []
    for line in body.splitlines():
        if re.match(r"\d+\) -+$", line):
            sets.append(set())
        m = re.match(r"    (\S+) = TRUE$", line)
        if m:
            sets[-1].add(m.group(1))
    return sorted((frozenset(s) for s in sets), key=lambda s: (len(s), sorted(s)))


def check_bounds(name, out, expected):
    """Every printed pair of bounds brackets the exact value (up to the
    printed digits) and the last pair meets it."""
    pairs = [(float(a), float(b)) for a, b in
             re.findall(r"^Probability (\S+) <= p <= (\S+)$", out, re.M)]
    check(pairs or expected == 0, "%s: no probability bounds in\n%s" % (name, out))
    exact = float(expected)
    for lower, upper in pairs:
        check(lower <= exact * 1.005 and upper >= exact * 0.995,
              "%s: bounds %s, %s do not bracket %s" % (name, lower, upper, exact))
    if pairs:
        check(abs(pairs[-1][0] - exact) <= 0.005 * exact,
              "%s: last lower bound %s, exact %s" % (name, pairs[-1][0], exact))


def probability(cutsets, faults, probs):
    """P(some cut set fully failed), faults independent."""
    total = Fraction(0)
    for bits in itertools.product([False, True], repeat=len(faults)):
        failed = {f for f, b in zip(faults, bits) if b}
        if any(cs <= failed for cs in cutsets):
            w = Fraction(1)
            for f, b in zip(faults, bits):
                p = Fraction(probs[f])
                w *= p if b else 1 - p
            total += w
    return total


def brute_force_init(faults, body, work, bmc):
    """Failing combinations, each fixed by INIT in a model of its own."""
    failing = []
    for bits in itertools.product([False, True], repeat=len(faults)):
        inits = dict(zip(faults, bits))
        prop = "LTLSPEC G ok" if bmc else "INVARSPEC ok"
        path = os.path.join(work, "combo.smv")
        with open(path, "w") as f:
            f.write(model(faults, body, prop, inits))
        args = [COREBATCH] + (["-bmc", "-bmc_length", "20"] if bmc else []) + [path]
        out = run(args, work).stdout
        false = re.search(r"^-- .* is false$", out, re.M) is not None
        holds = ("-- no counterexample found with bound 20\n" in out if bmc
                 else re.search(r"^-- invariant .* is true$", out, re.M) is not None)
        assert false != holds, out
        if false:
            failing.append({f for f, b in inits.items() if b})
    return failing


def brute_force_props(faults, body, work):
    """Failing combinations from one run: one invariant per combination."""
    combos = list(itertools.product([False, True], repeat=len(faults)))
    props = []
    for bits in combos:
        lits = " & ".join(f if b else "!" + f for f, b in zip(faults, bits))
        props.append("INVARSPEC (%s) -> ok" % lits)
    path = os.path.join(work, "all.smv")
    with open(path, "w") as f:
        f.write(model(faults, body, "\n".join(props)))
    out = run([COREBATCH, path], work).stdout
    verdicts = re.findall(r"^-- invariant .* is (true|false)$", out, re.M)
    assert len(verdicts) == len(combos), out
    return [{f for f, b in zip(faults, bits) if b}
            for bits, v in zip(combos, verdicts) if v == "false"]


def run_fta(name, faults, body, probs, work, latent=(), causes=(), prop="INVARSPEC ok",
            engine=("bdd",)):
    path = os.path.join(work, name + ".smv")
    with open(path, "w") as f:
        f.write(model(faults, body, prop))
    task = os.path.join(work, name + ".xml")
    with open(task, "w") as f:
        f.write(task_xml(faults, probs, latent, causes))
    r = run([FTA, "-e"] + list(engine) + ["-t", task, "-p", "-s", "-o", name + "_", path], work)
    check(r.returncode == 0, "%s: fta exit %d: %s" % (name, r.returncode, r.stderr))
    return r


def run_hbmc(name, faults, condition, probs, work, bound):
    """The same failure (ok falls once the condition holds) as an HRELTL
    specification of the failing runs."""
    path = os.path.join(work, name + ".hreltl")
    with open(path, "w") as f:
        f.write("FROZENVAR %s\nVAR ok : boolean;\n" % " ".join("%s : boolean;" % x for x in faults))
        f.write("CONSTRAINT ok & G (next(ok) = (ok & !%s)) & F (!ok)\n" % condition)
    task = os.path.join(work, name + ".xml")
    with open(task, "w") as f:
        f.write(task_xml(faults, probs))
    r = run([FTA, "-e", "hbmc", "-k", str(bound), "-t", task, "-p", "-o", name + "_h_", path], work)
    check(r.returncode == 0, "%s: fta -e hbmc exit %d: %s" % (name, r.returncode, r.stderr))
    return r


def run_script(path):
    """What the script prints run as a program, or its error; run in this
    process, as a new interpreter for each of over a hundred scripts would
    cost more than the checks."""
    out = io.StringIO()
    try:
        with contextlib.redirect_stdout(out):
            runpy.run_path(path, run_name="__main__")
    except (Exception, SystemExit) as e:
        return "%s: %s" % (type(e).__name__, e)
    return out.getvalue()


def check_probability(name, r, expected, work):
    text = "%.2e" % float(expected)
    check("Probability = %s\n" % text in r.stdout,
          "%s: expected Probability = %s in\n%s" % (name, text, r.stdout))
    py = run_script(os.path.join(work, name + "_fault_probability.py"))
    got = re.search(r"Default probability of TLE is: (\S+)", py)
    # "%e" keeps seven significant digits.
    check(got is not None and abs(float(got.group(1)) - float(expected)) <= 1e-6 * float(expected),
          "%s: .py printed %s, expected %s" % (name, py.strip(), float(expected)))


# Hand-made systems: (name, faults, model body, probabilities, latent,
# common causes, expected cut sets known by construction).
HAND_MADE = [
    ("series", ["f1", "f2", "f3"],
     "VAR ok : boolean;\nASSIGN init(ok) := TRUE; next(ok) := ok & !(f1 | f2 | f3);",
     {"f1": "0.1", "f2": "0.2", "f3": "0.3"}, {}, (), [{"f1"}, {"f2"}, {"f3"}]),
    ("parallel", ["f1", "f2", "f3"],
     "VAR ok : boolean;\nASSIGN init(ok) := TRUE; next(ok) := ok & !(f1 & f2 & f3);",
     {"f1": "0.1", "f2": "0.2", "f3": "0.3"}, {}, (), [{"f1", "f2", "f3"}]),
    ("voter", ["f1", "f2", "f3"],
     "VAR ok : boolean;\nASSIGN init(ok) := TRUE;\n  next(ok) := ok & (count(f1, f2, f3) < 2);",
     {"f1": "0.1", "f2": "0.2", "f3": "0.3"}, {}, (),
     [{"f1", "f2"}, {"f1", "f3"}, {"f2", "f3"}]),
    # The primary p fails over to the standby, whose fault s or latent
    # fault l shows only once it is in use.
    ("standby", ["p", "s", "l"],
     "VAR on_standby : boolean;\nDEFINE ok := on_standby ? !(s | l) : TRUE;\n"
     "ASSIGN init(on_standby) := FALSE; next(on_standby) := on_standby | p;",
     {"p": "0.01", "s": "0.02", "l": "0.05"}, {"l": "0.5"}, (), [{"p", "s"}, {"p", "l"}]),
    # Both pumps stop when their own faults occur or the shared supply cc
    # fails.
    # The failure happens with no fault at all: the one cut set is empty.
    ("always", ["f1", "f2"],
     "VAR ok : boolean;\nASSIGN init(ok) := TRUE; next(ok) := FALSE;",
     {"f1": "0.1", "f2": "0.2"}, {}, (), [set()]),
    ("common", ["a", "b", "cc"],
     "VAR ok : boolean;\nASSIGN init(ok) := TRUE;\n  next(ok) := ok & !((a | cc) & (b | cc));",
     {"a": "0.1", "b": "0.1", "cc": "0.01"}, {}, (("supply", "cc", ["a", "b"]),),
     [{"cc"}, {"a", "b"}]),
]


def hand_made(work):
    for name, faults, body, probs, latent, causes, expected in HAND_MADE:
        expected = minimal(expected)
        for bmc in (False, True):
            got = minimal(brute_force_init(faults, body, work, bmc))
            check(got == expected, "%s: brute force (%s) gives %s" %
                  (name, "bmc" if bmc else "bdd", got))
        for engine in (("bdd",), ("bmc", "-k", "20"), ("bmcbdd", "-k", "20"), ("param",),
                       ("layered",)):
            r = run_fta(name, faults, body, probs, work, latent, causes, engine=engine)
            check(fta_cutsets(r.stdout) == expected,
                  "%s (%s): fta gives %s" % (name, engine[0], r.stdout))
            if engine[0] == "bdd":
                marks = "[" + "+" * len(expected) + "]\n"
                check(r.stdout.startswith(marks), "%s: progress marks in %s" % (name, r.stdout))
            if not latent:
                check_probability(name, r, probability(expected, faults, probs), work)
                if engine[0] == "layered":
                    check_bounds(name, r.stdout, probability(expected, faults, probs))
    # The same failure as an LTL property.
    name, faults, body, probs = HAND_MADE[2][:4]
    r = run_fta("voter_ltl", faults, body, probs, work, prop="LTLSPEC G ok")
    check(fta_cutsets(r.stdout) == minimal(HAND_MADE[2][6]), "voter_ltl: %s" % r.stdout)
    check("Probability = 9.80e-02\n" in r.stdout, "voter_ltl: " + r.stdout)


def random_condition(rng, faults, monotone, depth=3):
    if depth == 0 or rng.random() < 0.3:
        f = rng.choice(faults)
        negated = not monotone and rng.random() < 0.3
        return ("!" + f if negated else f), (lambda s, f=f, n=negated: (f in s) != n)
    op = rng.choice(["&", "|"])
    parts = [random_condition(rng, faults, monotone, depth - 1) for _ in range(rng.randint(2, 3))]
    text = "(" + (" %s " % op).join(p[0] for p in parts) + ")"
    fns = [p[1] for p in parts]
    if op == "&":
        return text, lambda s: all(fn(s) for fn in fns)
    return text, lambda s: any(fn(s) for fn in fns)


def random_systems(work):
    rng = random.Random(20261220)
    for i in range(24):
        n = rng.randint(2, 10)
        monotone = i % 2 == 0
        faults = ["x%d" % k for k in range(n)]
        text, holds = random_condition(rng, faults, monotone)
        body = ("VAR ok : boolean;\nASSIGN init(ok) := TRUE;\n  next(ok) := ok & !%s;" % text)
        # Sixteenths are exact in binary, so the driver's exact value and
        # this one round alike.
        probs = {f: str(rng.randint(1, 15) / 16) for f in faults}
        name = "random%d" % i
        failing = brute_force_props(faults, body, work)
        by_eval = [set(c) for k in range(n + 1) for c in itertools.combinations(faults, k)
                   if holds(set(c))]
        check(minimal(failing) == minimal(by_eval), "%s: core and evaluation differ" % name)
        expected = minimal(failing)
        # Every failure shows one step after the start.
        # The engines that repeat others' searches run on every third system.
        engines = [("bdd",), ("bmc", "-k", "2"), ("param", "-k", "2"), ("layered",)]
        if i % 3 == 0:
            engines.append(("bmcbdd", "-k", "2"))
        for engine in engines:
            r = run_fta(name, faults, body, probs, work, engine=engine)
            check(fta_cutsets(r.stdout) == expected,
                  "%s %s (%s): fta gives %s, expected %s" %
                  (name, engine[0], text, fta_cutsets(r.stdout), expected))
            check_probability(name, r, probability(expected, faults, probs), work)
            if engine[0] == "layered":
                check_bounds(name, r.stdout, probability(expected, faults, probs))
        if i % 3 != 0:
            continue
        r = run_hbmc(name, faults, text, probs, work, 2)
        check(fta_cutsets(r.stdout) == expected, "%s hbmc (%s): fta gives %s, expected %s" %
              (name, text, fta_cutsets(r.stdout), expected))
        check("Probability = %.2e\n" % float(probability(expected, faults, probs)) in r.stdout,
              "%s hbmc: %s" % (name, r.stdout))


def hreltl_edges(work):
    """A failure that never happens, or happens with no fault at all."""
    for name, condition, expected in (("h_never", "FALSE", []), ("h_always", "TRUE", [set()])):
        r = run_hbmc(name, ["f1", "f2"], condition, {"f1": "0.1", "f2": "0.2"}, work, 3)
        check(fta_cutsets(r.stdout) == minimal(expected), "%s: %s" % (name, r.stdout))


def bounded_search(work):
    """A failure five steps after its fault is out of reach of shorter paths."""
    body = ("VAR t : 0..7;\nDEFINE ok := !(f & t = 5);\n"
            "ASSIGN init(t) := 0; next(t) := t < 7 ? t + 1 : t;")
    for k, expected in (("3", []), ("5", [frozenset({"f"})]), ("10", [frozenset({"f"})])):
        r = run_fta("late" + k, ["f"], body, {"f": "0.5"}, work, engine=("bmc", "-k", k))
        check(fta_cutsets(r.stdout) == expected, "late, bound %s: %s" % (k, r.stdout))
    r = run_fta("late", ["f"], body, {"f": "0.5"}, work)
    check(fta_cutsets(r.stdout) == [frozenset({"f"})], "late (bdd): %s" % r.stdout)
    # Bounded model checking misses it; the BDD search completes the sets.
    r = run_fta("late_bmcbdd", ["f"], body, {"f": "0.5"}, work, engine=("bmcbdd", "-k", "3"))
    check(fta_cutsets(r.stdout) == [frozenset({"f"})], "late (bmcbdd): %s" % r.stdout)


def fta_orderings(out):
    """The ordering graphs after the cut sets, each as a list of orderings,
    each a set of (first, relation, second)."""
    graphs = []
    for line in out.splitlines():
        if "ORDERING ANALYSIS OUTPUT" in line:
            graphs.append([])
        elif re.match(r"\d+\) -+$", line):
            graphs[-1].append(set())
        else:
            m = re.match(r"    (\S+) = TRUE  \*\*(\w+)\*\*  (\S+) = TRUE$", line)
            if m:
                graphs[-1][-1].add(m.groups())
    return graphs


def weak_orders(faults):
    """Every ranking of the faults' first occurrences (ties allowed)."""
    n = len(faults)
    ranks = {tuple(r) for r in itertools.product(range(n), repeat=n)}
    dense = {r for r in ranks if set(r) == set(range(max(r) + 1))}
    return sorted(dense)


def relation(rank, i, j):
    return "before" if rank[i] < rank[j] else "simult" if rank[i] == rank[j] else "after"


def covers(ordering, rank, faults):
    index = {f: k for k, f in enumerate(faults)}
    return all(relation(rank, index[a], index[b]) == rel for a, rel, b in ordering)


# The steps of one ordering analysis, in the order they are reported.
ORDERING_STEPS = [
    "Evaluating specification ... done!",
    "Computing consistent values of order variables ... done!",
    "Extending specification with inconsistent values ... done!",
    "Abstracting non-failure variables ... done!",
    "Abstracting non-ordering variables ... done!",
    "Converting final specification into add ... done!",
]


def frozen_orderings(work):
    """Frozen faults are all present from the start: the orderings only
    say "simult", and asking for them changes no cut set."""
    for name, faults, body, probs, latent, causes, expected in HAND_MADE:
        path = os.path.join(work, name + ".smv")
        task = os.path.join(work, name + ".xml")
        r = run([FTA, "-O", "-t", task, "-o", name + "_o_", path], work)
        check(r.returncode == 0, "%s -O: exit %d: %s" % (name, r.returncode, r.stderr))
        check(fta_cutsets(r.stdout) == minimal(expected), "%s -O: cut sets %s" % (name, r.stdout))
        big = [cs for cs in minimal(expected) if len(cs) > 1]
        graphs = fta_orderings(r.stdout)
        check(len(graphs) == len(big), "%s -O: %d ordering graphs" % (name, len(graphs)))
        for cs, graph in zip(big, graphs):
            pairs = {(a, "simult", b) for a, b in itertools.combinations(sorted(cs), 2)}
            check(graph == [pairs], "%s -O: %s orderings %s" % (name, sorted(cs), graph))
        steps = [line for line in r.stdout.splitlines() if line in ORDERING_STEPS]
        check(steps == ORDERING_STEPS * len(big), "%s -O: steps %s" % (name, steps))


def order_model(faults, failing):
    """Faults that occur at any step and stay; b_i_j remembers a step with
    f_i present and f_j not. The failure: every fault present, in one of
    the failing rankings."""
    n = len(faults)
    out = ["MODULE main", "VAR"]
    out += ["  %s : boolean;" % f for f in faults]
    pairs = [(i, j) for i in range(n) for j in range(n) if i != j]
    out += ["  b_%d_%d : boolean;" % p for p in pairs]
    out.append("ASSIGN")
    for f in faults:
        out.append("  init(%s) := FALSE; next(%s) := %s ? TRUE : {TRUE, FALSE};" % (f, f, f))
    for i, j in pairs:
        out.append("  init(b_%d_%d) := FALSE; next(b_%d_%d) := b_%d_%d | (%s & !%s);"
                   % (i, j, i, j, i, j, faults[i], faults[j]))

    def rank_expr(rank):
        terms = []
        for i, j in itertools.combinations(range(n), 2):
            rel = relation(rank, i, j)
            lt, gt = "b_%d_%d" % (i, j), "b_%d_%d" % (j, i)
            terms.append({"before": "%s & !%s" % (lt, gt), "after": "!%s & %s" % (lt, gt),
                          "simult": "!%s & !%s" % (lt, gt)}[rel])
        return "(" + " & ".join(terms) + ")"

    cond = " | ".join(rank_expr(r) for r in failing) or "FALSE"
    out.append("INVARSPEC !(%s & (%s))" % (" & ".join(faults), cond))
    return "\n".join(out) + "\n"


def random_orderings(work):
    """The orderings cover exactly the failing rankings, chosen at random."""
    rng = random.Random(77104)
    for case in range(14):
        n = 2 if case < 4 else 3 if case < 12 else 4
        faults = ["f%d" % (k + 1) for k in range(n)]
        ranks = weak_orders(faults)
        failing = [r for r in ranks if rng.random() < 0.4]
        if case == 0:
            failing = ranks
        name = "order%d" % case
        task, path = write_order_case(name, faults, failing, work)
        plain = run([FTA, "-t", task, "-o", name + "_", path], work)
        r = run([FTA, "-O", "-t", task, "-o", name + "_", path], work)
        check(r.returncode == 0, "%s: exit %d: %s" % (name, r.returncode, r.stderr))
        expected = [frozenset(faults)] if failing else []
        check(fta_cutsets(plain.stdout) == expected and fta_cutsets(r.stdout) == expected,
              "%s: cut sets %s / %s" % (name, plain.stdout, r.stdout))
        graphs = fta_orderings(r.stdout)
        check(len(graphs) == len(expected), "%s: %d ordering graphs" % (name, len(graphs)))
        if not graphs:
            continue
        got = [rk for rk in ranks if any(covers(o, rk, faults) for o in graphs[0])]
        check(got == failing, "%s: orderings %s cover %s, expected %s"
              % (name, graphs[0], got, failing))
        if case == 0:
            check(graphs[0] == [set()], "%s: every ranking fails, yet %s" % (name, graphs[0]))


def write_order_case(name, faults, failing, work):
    path = os.path.join(work, name + ".smv")
    with open(path, "w") as f:
        f.write(order_model(faults, failing))
    task = os.path.join(work, name + ".xml")
    with open(task, "w") as f:
        f.write(task_xml(faults, {x: "0.1" for x in faults}))
    return task, path


def dynamic_trees(work):
    """Each order of two faults becomes priority-AND gates, the first to
    fail first; at the same step both orders under an AND gate."""
    faults = ["f1", "f2"]
    cases = [((0, 1), "PAND", [["E:E1", "E:E2"]]),
             ((1, 0), "PAND", [["E:E2", "E:E1"]]),
             ((0, 0), "AND", [["E:E1", "E:E2"], ["E:E2", "E:E1"]])]
    for k, (rank, cfg_type, pands) in enumerate(cases):
        name = "dynamic%d" % k
        task, path = write_order_case(name, faults, [rank], work)
        r = run([FTA, "-O", "-t", task, "-o", name + "_", path], work)
        check(r.returncode == 0, "%s: exit %d: %s" % (name, r.returncode, r.stderr))
        with open(os.path.join(work, name + "_gates.txt"), newline="") as f:
            rows = [line.rstrip("\r\n").split("\t") for line in f][1:]
        types = {row[0]: row[1] for row in rows}
        got = [[x for x in row[3:-1] if x] for row in rows if row[1] == "PAND"]
        check(got == pands and types.get("fault_cfg_2_000") == cfg_type,
              "%s: gates %s" % (name, rows))


def no_cut_set(work):
    """A failure that no fault combination causes: no cut set, a tree over
    a FALSE leaf, probability 0, from every engine."""
    body = "VAR ok : boolean;\nASSIGN init(ok) := TRUE; next(ok) := ok;"
    for engine in (("bdd",), ("param",), ("layered",)):
        r = run_fta("never", ["f1", "f2"], body, {"f1": "0.1", "f2": "0.2"}, work, engine=engine)
        check(fta_cutsets(r.stdout) == [], "never (%s): %s" % (engine[0], r.stdout))
        check("Probability = 0.00e+00\n" in r.stdout, "never (%s): %s" % (engine[0], r.stdout))
        if engine[0] == "layered":
            check("    [no cut set found]\n" in r.stdout, "never (layered): %s" % r.stdout)


def many_cut_sets(work):
    """Two of 23 faults fail the system: 253 cut sets, bounds printed after
    the 100th and the 200th and at the end of their layer."""
    n = 23
    faults = ["f%d" % i for i in range(n)]
    body = ("VAR ok : boolean;\nASSIGN init(ok) := TRUE;\n  next(ok) := ok & (count(%s) < 2);"
            % ", ".join(faults))
    p = Fraction(1, 64)
    r = run_fta("pairs", faults, body, {f: str(float(p)) for f in faults}, work,
                engine=("layered",))
    expected = minimal(frozenset(c) for c in itertools.combinations(faults, 2))
    check(fta_cutsets(r.stdout) == expected, "pairs: %d cut sets" % len(fta_cutsets(r.stdout)))
    exact = 1 - (1 - p) ** n - n * p * (1 - p) ** (n - 1)
    layer_end = r.stdout.find("Found 253 minimal cut sets of cardinality 2")
    bounds = re.findall(r"^Probability \S+ <= p <= \S+$", r.stdout[:layer_end], re.M)
    check(len(bounds) == 3, "pairs: bounds printed %d times" % len(bounds))
    check_bounds("pairs", r.stdout, exact)


def refused_engines(work):
    path = os.path.join(work, "series.smv")
    r = run([FTA, "-e", "sat", "-t", os.path.join(work, "series.xml"), path], work)
    check(r.returncode == 1 and "not available" in r.stderr, "engine sat accepted")


def main():
    with tempfile.TemporaryDirectory() as work:
        hand_made(work)
        random_systems(work)
        bounded_search(work)
        no_cut_set(work)
        many_cut_sets(work)
        refused_engines(work)
        hreltl_edges(work)
        frozen_orderings(work)
        random_orderings(work)
        dynamic_trees(work)
    if failures:
        print("%d failure(s)" % len(failures))
        return 1
    print("all cases agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
