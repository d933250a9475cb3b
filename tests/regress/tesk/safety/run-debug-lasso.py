#!/usr/bin/env python3
"""Refinement counterexamples and their debugging against a direct LTL
evaluation on the lasso.

Random contracts over a system refined by two chained subcomponents are
checked by every discrete engine. For each obligation found NOT OK, the
trace it names must refute it on one of its loopbacks (a counterexample
whose last state repeats several earlier ones marks each as a loopback,
and each is another run); and every verdict tesk_debug_property prints for
the contracts involved must be the truth of that contract's formula on the
first loopback that refutes the obligation, the run the check found.
Finite counterexamples have no lasso and are left out.

  run-debug-lasso.py TESK [SEED COUNT]
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ENGINES = ["bdd", "ic3", "bmc"]
X, AO, BO = "system_inst.x", "system_inst.a.o", "system_inst.b.o"
# Where each contract's ports are in the trace: a.i := x, b.i := a.o, y := b.o.
PORTS = {"c": {"x": X, "y": BO}, "a.ka": {"i": X, "o": AO}, "b.kb": {"i": AO, "o": BO}}

SPEC = """COMPONENT system
  INTERFACE
    INPUT PORT x: boolean;
    OUTPUT PORT y: boolean;
    CONTRACT c
      assume: %s;
      guarantee: %s;
  REFINEMENT
    SUB a : A;
    SUB b : B;
    CONNECTION a.i := x;
    CONNECTION b.i := a.o;
    CONNECTION y := b.o;
    CONTRACT c REFINEDBY a.ka, b.kb;
COMPONENT A
  INTERFACE
    INPUT PORT i: boolean;
    OUTPUT PORT o: boolean;
    CONTRACT ka
      assume: %s;
      guarantee: %s;
COMPONENT B
  INTERFACE
    INPUT PORT i: boolean;
    OUTPUT PORT o: boolean;
    CONTRACT kb
      assume: %s;
      guarantee: %s;
"""

# A bounded engine's counterexample to the environment of a.ka whose first
# loopback is not its own: on it, b.kb's assumption holds and its guarantee
# fails, so the run there refutes nothing.
FIXED = [(("always", ("not", ("next", "y"))), ("future", ("always", ("atom", "x")))),
         (("or", ("implies", ("next", "o"), ("atom", "o")), ("future", ("next", "i"))),
          ("or", ("implies", ("atom", "o"), ("next", "o")), ("atom", "i"))),
         (("always", ("future", ("atom", "i"))), ("atom", "i"))]


def gen(rng, atoms, depth):
    if depth == 0 or rng.random() < 0.25:
        return ("next" if rng.random() < 0.2 else "atom", rng.choice(atoms))
    op = rng.choice(["not", "and", "or", "implies", "always", "future", "always", "future",
                     "until"])
    if op in ("not", "always", "future"):
        return (op, gen(rng, atoms, depth - 1))
    return (op, gen(rng, atoms, depth - 1), gen(rng, atoms, depth - 1))


def kyv(f):
    op = f[0]
    if op == "atom":
        return f[1]
    if op == "next":
        return "next(%s)" % f[1]
    if op == "future":
        return "in the future (%s)" % kyv(f[1])
    if op in ("not", "always"):
        return "%s (%s)" % (op, kyv(f[1]))
    return "(%s) %s (%s)" % (kyv(f[1]), op, kyv(f[2]))


def ev(f, word, loop, ports):
    """The truth of f at every position of the run word[0..n-1] that goes on
    at word[loop] after its last position."""
    n = len(word)
    op = f[0]
    if op == "atom":
        return [s[ports[f[1]]] for s in word]
    if op == "next":
        return [word[i + 1 if i + 1 < n else loop][ports[f[1]]] for i in range(n)]
    if op == "not":
        return [not v for v in ev(f[1], word, loop, ports)]
    a = ev(f[1], word, loop, ports)
    if op in ("and", "or", "implies"):
        b = ev(f[2], word, loop, ports)
        if op == "and":
            return [x and y for x, y in zip(a, b)]
        if op == "or":
            return [x or y for x, y in zip(a, b)]
        return [(not x) or y for x, y in zip(a, b)]
    if op in ("always", "future"):
        combine = all if op == "always" else any
        in_loop = combine(a[loop:])
        r, acc = [in_loop] * n, in_loop
        for i in range(loop - 1, -1, -1):
            acc = (acc and a[i]) if op == "always" else (acc or a[i])
            r[i] = acc
        return r
    b = ev(f[2], word, loop, ports)  # until: the least fixpoint over the lasso
    r = [False] * n
    for _ in range(n + 1):
        for i in range(n - 1, -1, -1):
            r[i] = b[i] or (a[i] and r[i + 1 if i + 1 < n else loop])
    return r


def holds(f, word, loop, ports):
    return ev(f, word, loop, ports)[0]


def lasso(shown):
    """The states of a trace shown with changes only, without the last one
    (it repeats each loopback), and the loopbacks; None when finite."""
    states, loops, current = [], [], {}
    for line in shown.splitlines():
        line = line.strip()
        if line == "-- Loop starts here":
            loops.append(len(states))
        elif line.startswith("-> State"):
            states.append(current)
            current = dict(current)
        else:
            m = re.match(r"(\S+) = (TRUE|FALSE)$", line)
            if m:
                current[m.group(1)] = m.group(2) == "TRUE"
    states = (states + [current])[1:]
    if not loops:
        return None
    for s in states:
        for name in (X, AO, BO):
            s.setdefault(name, False)  # a port no formula reads
    assert all(states[k] == states[-1] for k in loops), (states, loops)
    return states[:-1], loops


def refutes(name, contracts, word, loop):
    truth = {k: (holds(f[0], word, loop, PORTS[k]), holds(f[1], word, loop, PORTS[k]))
             for k, f in contracts.items()}
    subs = ["a.ka", "b.kb"]
    if name == "system.c_imp":
        a, g = truth["c"]
        return a and not g and all((not truth[s][0]) or truth[s][1] for s in subs)
    sub = name[len("system.c_env_"):]
    return (truth["c"][0] and not truth[sub][0] and
            all((not truth[s][0]) or truth[s][1] for s in subs if s != sub))


def run_case(tesk, work, contracts, engine):
    c, ka, kb = contracts["c"], contracts["a.ka"], contracts["b.kb"]
    with open(os.path.join(work, "s.kyv"), "w") as f:
        f.write(SPEC % (kyv(c[0]), kyv(c[1]), kyv(ka[0]), kyv(ka[1]), kyv(kb[0]), kyv(kb[1])))
    with open(os.path.join(work, "t.cmd"), "w") as f:
        f.write("tesk_check_refinement -i s.kyv -a %s\n!echo ==props==\ntesk_show_property -r\n"
                "!echo ==traces==\ntesk_show_traces -a\n!echo ==debug==\ntesk_debug_property\n"
                "quit\n" % engine)
    run = subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "t.cmd"], cwd=work,
                         stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        return ["status %d: %s" % (run.returncode, run.stderr[-1000:])], 0
    out = run.stdout
    props = out.partition("==props==")[2].partition("==traces==")[0]
    shown = out.partition("==traces==")[2].partition("==debug==")[0]
    debug = out.partition("==debug==")[2]
    chunks = re.split(r"<!-- #+ Trace number: (\d+) #+ -->", shown)
    traces = {int(chunks[k]): lasso(chunks[k + 1].split("Trace Component")[0])
              for k in range(1, len(chunks), 2)}
    problems, checked = [], 0
    refuting = {}
    for trace, name in re.findall(r"PROOF OBLIG PROP\s+\S+\s+system\s+NOT OK\s+(\d+)\s.*?"
                                  r"(system\.\S+)\s*\]", props):
        if traces[int(trace)] is None:
            continue
        word, loops = traces[int(trace)]
        found = [k for k in loops if refutes(name, contracts, word, k)]
        checked += 1
        if not found:
            problems.append("trace %s refutes %s on no loopback" % (trace, name))
        else:
            refuting[name] = (int(trace), found[0])
    for block in debug.split("\nDebugging proof obligation ")[1:]:
        name = re.match(r'"(\S+)"', block).group(1)
        if name not in refuting:
            continue
        trace, loop = refuting[name]
        word = traces[trace][0]
        current = "c"
        for line in block.splitlines():
            m = re.search(r'Debugging (?:assumption of )?subcontract "(\S+)"', line)
            if m:
                current = m.group(1)
            m = re.match(r'\s+(Assumption|Guarantee):\s+".*" is (not satisfied|satisfied) on '
                         r'trace "(\d+)"', line)
            if not m:
                continue
            f = contracts[current][0 if m.group(1) == "Assumption" else 1]
            truth = holds(f, word, loop, PORTS[current])
            checked += 1
            if int(m.group(3)) != trace or truth != (m.group(2) == "satisfied"):
                problems.append("%s: %s of %s is %s on trace %s, but %s on trace %d from "
                                "loopback %d" % (name, m.group(1), current, m.group(2),
                                                 m.group(3), truth, trace, loop))
    return problems, checked


def main():
    tesk = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 12
    cases = [("fixed", dict(zip(["c", "a.ka", "b.kb"], FIXED)), ["bmc"])]
    for s in range(seed, seed + count):
        rng = random.Random(s)
        contracts = {k: (gen(rng, atoms, 2), gen(rng, atoms, 2))
                     for k, atoms in (("c", ["x", "y"]), ("a.ka", ["i", "o"]),
                                      ("b.kb", ["i", "o"]))}
        cases.append(("seed %d" % s, contracts, ENGINES))
    failures = checked = 0
    work = tempfile.mkdtemp(prefix="tesk-debug-lasso-")
    try:
        for label, contracts, engines in cases:
            for engine in engines:
                problems, n = run_case(tesk, work, contracts, engine)
                checked += n
                if problems:
                    failures += 1
                    print("%s, %s:\n  %s" % (label, engine, "\n  ".join(problems)))
    finally:
        shutil.rmtree(work)
    if checked == 0:
        print("nothing was checked")
        return 1
    print("%d verdicts checked, %d failing runs" % (checked, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
