#!/usr/bin/env python3
"""The PSL automata against the core's own PSL checks.

For a table of properties and random ones over p0, p1, p2, on three models
(free atoms, a counter, a fair arbiter), psl2aut's verdict with each of its
three encodings must equal corebatch's with BDDs, and a property is false
exactly when corebatch's SAT BMC finds a counterexample within 20 steps
(every model here has its lassos that short). The random properties stay in
the forms the core reads (no unbounded repetition, no weak suffix
implication); the unit tests judge the others by brute force on lassos.

usage: run-psl2aut-diff.py PSL2AUT COREBATCH [SEED] [COUNT]
"""
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import served  # noqa: E402

ATOMS = ["p0", "p1", "p2"]

MODELS = {
    "free": "MODULE main\nVAR p0 : boolean; p1 : boolean; p2 : boolean;\n",
    "counter": (
        "MODULE main\nVAR c : 0..3;\n"
        "ASSIGN init(c) := 0; next(c) := (c + 1) mod 4;\n"
        "DEFINE p0 := c = 0; p1 := c = 1; p2 := c = 3;\n"
    ),
    # Two clients; a request is held until granted, grants alternate when
    # both ask, and each client is scheduled infinitely often.
    "arbiter": (
        "MODULE main\nVAR r0 : boolean; r1 : boolean; g : {none, zero, one}; turn : boolean;\n"
        "ASSIGN init(g) := none; init(turn) := FALSE;\n"
        "next(g) := case next(r0) & next(r1) : (turn ? one : zero);\n"
        "  next(r0) : zero; next(r1) : one; TRUE : none; esac;\n"
        "next(turn) := case g = zero : TRUE; g = one : FALSE; TRUE : turn; esac;\n"
        "TRANS (r0 & g != zero -> next(r0)) & (r1 & g != one -> next(r1))\n"
        "FAIRNESS g = zero | !r0\nFAIRNESS g = one | !r1\n"
        "DEFINE p0 := r0; p1 := g = zero; p2 := r1 & g = one;\n"
    ),
}

TABLE = [
    "next[2] (p0)", "next![3] (p1)", "X! p0", "p0 until p1", "p0 until! p1",
    "p0 until_ p1", "p0 before p1", "p0 before! p1", "eventually! p2", "always (p0 -> eventually! p1)",
    "never p2", "{p0 ; p1}", "{{p0} : {p1}}", "{p0[*2]}", "always {p0 ; p1 | p2}",
    "never {p0 ; p0}", "eventually! {p0 ; p1}", "p0 & next p1", "{{p0} && {p1}} (p2)",
    "p0 | always p1", "{p0 ; p1} (p2)", "{p0 ; p1} |=> {p2}!", "{p0[*3]} (p1)",
    "always (p0 -> next! (p1 | p2))", "(p0 <-> next p1)",
]


def sere(rng, size):
    if size <= 1:
        a = rng.choice(ATOMS)
        return rng.choice([a, "!" + a, a + " & " + rng.choice(ATOMS)])
    op = rng.choice([";", ";", ":", "|", "&&", "*"])
    if op == "*":
        return "{%s}[*%d]" % (sere(rng, size - 1), rng.randint(1, 3))
    left = rng.randint(1, size - 1)
    return "{%s} %s {%s}" % (sere(rng, left), op, sere(rng, size - left))


def formula(rng, size, top=False):
    if size <= 1:
        a = rng.choice(ATOMS)
        return rng.choice([a, "!" + a])
    unary = ["!", "next", "next!", "X!", "always", "eventually!", "never", "nextn"]
    binary = ["&", "|", "->", "<->", "until", "until!", "until_", "until!_", "before", "before!"]
    kind = rng.random()
    if kind < 0.15:
        r = sere(rng, min(size, 4))
        # A SERE alone is a property only at the top.
        forms = ["impl", "never", "always", "eventually!", "next"] + (["alone"] if top else [])
        form = rng.choice(forms)
        if form == "alone":
            return "{%s}" % r
        if form == "impl":
            return "{%s} (%s)" % (r, formula(rng, max(1, size - 3)))
        if form == "next":
            return "{%s} |=> {%s}!" % (r, sere(rng, 2))
        return "%s {%s}" % (form, r)
    if kind < 0.5:
        op = rng.choice(unary)
        sub = formula(rng, size - 1)
        if op == "nextn":
            return "%s[%d] (%s)" % (rng.choice(["next", "next!", "X!"]), rng.randint(0, 3), sub)
        return "%s (%s)" % (op, sub)
    left = rng.randint(1, size - 1)
    return "(%s) %s (%s)" % (formula(rng, left), rng.choice(binary), formula(rng, size - left))


TEMPORAL_BINARY = re.compile(r"\b(until|before)")


def small_formula(rng):
    """A random property whose negation's products the BDD check decides
    quickly: the oracle encoding expands the automaton, and two nested untils
    or befores already make that take minutes."""
    while True:
        f = formula(rng, rng.randint(2, 8), True)
        if len(TEMPORAL_BINARY.findall(f)) <= 1:
            return f


def verdicts(text):
    """Property text (blanks collapsed) -> 'true' / 'false', in order."""
    out = []
    for line in text.splitlines():
        m = re.match(r"-- specification (.*) is (true|false)$", line.strip())
        if m:
            out.append((re.sub(r"\s+", " ", m.group(1).strip()), m.group(2)))
    return out


def bmc_false(text):
    falsified = set()
    for line in text.splitlines():
        m = re.match(r"-- specification (.*) is false$", line.strip())
        if m:
            falsified.add(re.sub(r"\s+", " ", m.group(1).strip()))
    return falsified


def run(cmd):
    try:
        return subprocess.run(cmd, capture_output=True, text=True, timeout=300)
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess(cmd, 124, "", "timed out: %s\n" % " ".join(cmd))


def run_core(cmd):
    """A run of corebatch (cmd[0]): the harnesses here and those that borrow
    this module make hundreds, which one process of it serves."""
    return served.run(cmd)


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    psl2aut, corebatch = sys.argv[1], sys.argv[2]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 30
    rng = random.Random(seed)
    failures = 0
    checked = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, model in MODELS.items():
            props = list(TABLE)
            seen = set(props)
            while len(props) < len(TABLE) + count:
                f = small_formula(rng)
                if f not in seen:
                    seen.add(f)
                    props.append(f)
            path = os.path.join(tmp, name + ".smv")
            with open(path, "w") as fh:
                fh.write(model + "".join("PSLSPEC %s;\n" % p for p in props))
            # The oracle encoding expands the automaton (exponential in the
            # nesting of temporal operators): it gets the table only.
            table_path = os.path.join(tmp, name + "-table.smv")
            with open(table_path, "w") as fh:
                fh.write(model + "".join("PSLSPEC %s;\n" % p for p in TABLE))
            core = run_core([corebatch, path])
            expected = dict(verdicts(core.stdout))
            if len(expected) < len(set(p for p, _ in verdicts(core.stdout))) or not expected:
                print("%s: corebatch gave no verdicts\n%s" % (name, core.stderr), file=sys.stderr)
                failures += 1
                continue
            bmc = run_core([corebatch, "-bmc", "-bmc_length", "20", path])
            falsified = bmc_false(bmc.stdout)
            # The run of opt writes the last property's product too (the
            # same translations and checks as without -o): it is read back
            # below.
            out = os.path.join(tmp, name + "-product.smv")
            for encoding, source, wanted in (("breakpoint", path, props), ("opt", path, props),
                                             ("oracle", table_path, TABLE), ("sfts", path, props)):
                written = ["-o", out] if encoding == "opt" else []
                ours = run([psl2aut, "-e", encoding, *written, source])
                if encoding == "opt":
                    product = ours
                got = verdicts(ours.stdout)
                if ours.returncode != 0 or len(got) != len(wanted):
                    print("%s/%s: status %d, %d verdicts of %d\n%s" %
                          (name, encoding, ours.returncode, len(got), len(wanted), ours.stderr[-2000:]),
                          file=sys.stderr)
                    failures += 1
                for prop, verdict in got:
                    if prop not in expected:
                        continue
                    checked += 1
                    if verdict != expected[prop]:
                        print("%s/%s: %s is %s, the core says %s" %
                              (name, encoding, prop, verdict, expected[prop]), file=sys.stderr)
                        failures += 1
                    elif (verdict == "false") != (prop in falsified):
                        print("%s/%s: %s is %s, BMC %s a counterexample" %
                              (name, encoding, prop, verdict,
                               "found" if prop in falsified else "found no"), file=sys.stderr)
                        failures += 1
            # Each product written with -o reads back with the core.
            back = run_core([corebatch, out])
            if product.returncode != 0 or back.returncode != 0 or not verdicts(back.stdout):
                print("%s: the written product does not read back\n%s" % (name, back.stderr),
                      file=sys.stderr)
                failures += 1
    print("%d verdicts compared, %d failures" % (checked, failures))
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
