#!/usr/bin/env python3
"""The LTL and PSL rewritings keep the meaning of what they rewrite.

For every rewriting, a table of properties and random ones over p0, p1, p2
go through pslrewrite, which prints per property the formulas that are
valid exactly when the rewriting kept its meaning (fresh variables bound as
the driver explains). On a model of free atoms (and the fresh variables)
corebatch must find every one true with BDDs, and its SAT BMC must find no
counterexample within 12 steps. A refusal fails the test.

usage: run-pslrewrite-diff.py PSLREWRITE COREBATCH [SEED] [COUNT]
"""
import os
import random
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "psl2aut"))
from importlib import import_module  # noqa: E402

diff = import_module("run-psl2aut-diff")

ATOMS = ["p0", "p1", "p2"]
MODEL = "MODULE main\nVAR p0 : boolean; p1 : boolean; p2 : boolean; q : boolean;\n"
ENUM_MODEL = MODEL + "VAR s : {a, b, c}; n : 0..3;\n"


WORDS = {"G": "always", "F": "eventually!", "X": "next!", "U": "until!"}


def psl_of(text):
    """LTL written with G, F, X, U and "a V b" as release, in PSL syntax."""
    while " V " in text:
        # The release of two operands that are atoms or parenthesised.
        text = re.sub(r"(\([^()]*\)|!?\w+) V (\([^()]*\)|!?\w+)",
                      r"!((!\1) until! (!\2))", text, count=1)
    return re.sub(r"\b(G|F|X|U)\b", lambda m: WORDS[m.group(1)], text)


def sere(rng, size, star=True):
    """A random SERE; the core reads no repetition under && or &, nor an
    empty one, and its & is only trusted on the table's cases (the unit
    tests judge the others). Unions of different lengths, counted
    repetitions of several cycles and fusions of nested concatenations are
    drawn: the core's conversion of them is an oracle here."""
    if size <= 1:
        a = rng.choice(ATOMS)
        return rng.choice([a, "!" + a, a + " & " + rng.choice(ATOMS), "TRUE"])
    op = rng.choice([";", ";", ":", "|", "&&"] + (["*"] if star else []))
    if op == "*":
        return "{%s}[*%d]" % (sere(rng, min(size - 1, 2)), rng.randint(1, 3))
    if op == "|":
        left = rng.randint(1, size - 1)
        return "{%s} | {%s}" % (sere(rng, left, star), sere(rng, size - left, star))
    left = rng.randint(1, size - 1)
    inner = star and op not in ("&&", "&")
    return "{%s} %s {%s}" % (sere(rng, left, inner), op, sere(rng, size - left, inner))


def ltl(rng, size):
    if size <= 1:
        a = rng.choice(ATOMS + ["TRUE", "FALSE"])
        return rng.choice([a, "!" + a])
    if rng.random() < 0.4:
        op = rng.choice(["!", "next!", "always", "eventually!", "always", "eventually!"])
        return "%s (%s)" % (op, ltl(rng, size - 1))
    left = rng.randint(1, size - 1)
    op = rng.choice(["&", "|", "->", "<->", "until!", "V", "&"])
    a, b = ltl(rng, left), ltl(rng, size - left)
    if op == "V":
        return "!((!(%s)) until! (!(%s)))" % (a, b)
    return "(%s) %s (%s)" % (a, op, b)


def psl(rng, size, suffix_depth=2):
    if size <= 1:
        a = rng.choice(ATOMS)
        return rng.choice([a, "!" + a])
    kind = rng.random()
    if kind < 0.3 and suffix_depth > 0:
        r = sere(rng, rng.randint(1, 4))
        c = psl(rng, max(1, size - 3), suffix_depth - 1)
        form = rng.choice(["impl", "impl", "conj", "next", "never", "always"])
        if form == "impl":
            return "{%s} (%s)" % (r, c)
        if form == "conj":
            return "!({%s} (!(%s)))" % (r, c)
        if form == "next":
            return "{%s} |=> {%s}!" % (r, sere(rng, 2))
        return "%s {%s}" % (form, r)
    if kind < 0.6:
        op = rng.choice(["!", "next", "next!", "X!", "always", "eventually!", "never"])
        return "%s (%s)" % (op, psl(rng, size - 1, suffix_depth))
    left = rng.randint(1, size - 1)
    op = rng.choice(["&", "|", "->", "<->", "until", "until!"])
    return "(%s) %s (%s)" % (psl(rng, left, suffix_depth), op, psl(rng, size - left, suffix_depth))


def sonf(rng):
    """A conjunction of always (b -> {r} op c)."""
    parts = []
    for _ in range(rng.randint(1, 2)):
        b = rng.choice(ATOMS + ["TRUE"])
        c = rng.choice(ATOMS + ["!" + a for a in ATOMS])
        r = sere(rng, rng.randint(1, 4))
        if rng.random() < 0.5:
            parts.append("always (%s -> {%s} (%s))" % (b, r, c))
        else:
            parts.append("always (%s -> !({%s} (!(%s))))" % (b, r, c))
    return " & ".join("(%s)" % p for p in parts)


TABLES = {
    "sb00": [
        "G (G p0)", "F (F p0)", "X TRUE", "TRUE U p0", "p0 U FALSE", "p0 V TRUE",
        "F (G (F p0))", "G (F (G p0))", "X (F (G p0))", "F (X p0)", "G (X p0)",
        "G p0 & G p1", "G (p0 & G p1)", "p0 -> FALSE", "!p0 -> FALSE", "(p0 <-> TRUE)",
        "p0 U (p0 U p1)", "p0 V (p0 | p1)", "(p0 & p1) V (!p0 | p1)", "p0 V (!p0 | p1)",
        "G p0 & F !p0", "p0 | F p0", "G p0 & p0", "F (p0 & G (F p1))", "G (p0 | F (G p1))",
        "(X p0) U (X p1)", "F (p0 U p1)", "G (p0 V p1)", "p0 U (F p1)", "p0 V (G p1)",
    ],
    "equal": [
        "s = a & s = b", "s = a & p0 & s = a", "s = s", "s != s", "n = 1 & n = 2",
        "G (s = a & X (s = b))", "(s = a & p0) | (s = b & s = c)", "n = 1 & X (n = 1 & n != 2)",
    ],
    "extract": [
        "G (p0 & X p1)", "p0 & G p1 & F p2", "G p0 & G (p1 -> X p2) & p1", "G (X X p0)",
        "p0 & (G (F p1))", "G ((p0 -> X p1) & p2)",
    ],
    "nnf": [
        "!(p0 -> p1)", "!!p0", "!(p0 = p1)", "!(always p0)", "!(eventually! p0)", "never p0",
        "!(p0 until! p1)", "!(p0 until p1)", "never {p0 ; p1}", "!({p0} (p1))", "always {p0 ; p1}",
        "eventually! {p0 ; p1}", "!(next! p0)", "!(next[2] (p0))", "(p0 <-> p1)", "!(p0 <-> p1)",
    ],
    "normalize": [
        "p0 & always p1", "{p0} (p1)", "{p0} (p1) & always ({p0} (p1))", "{p0} (TRUE)",
        "never p0", "!(p0 until! p1)", "always {p0 ; p1}", "always ({p0 ; p1} (p2))",
        "!({p0 ; p1} (!p2))", "({p0} ({p1} (p2))) until! p0",
    ],
    "suffix": [
        "{p0} (p1)", "!({p0} (!p1))", "{{p0} ; {p1}} (p2)", "{{p0} : {p1}} (p2)",
        "{{p0} | {p1}} (p2)", "!({{p0} | {p1}} (!p2))", "{{p0}[*2] ; {p1}} (p2)",
        "{{p0} && {p1}} (p2)", "{{p0} & {p1 ; p2}} (q)", "{p0} |=> {p1}!", "{p0 ; p1} |=> {p2}!",
        "always ({p0 ; p1 ; p2} (p0 & p1))", "{{p0 ; p1} && {p2 ; p0}} (p1)",
    ],
    "sonf": [
        "always (p0 -> {p1} (p2))", "always (p0 -> !({p1} (!p2)))",
        "always (p0 -> {{p1} ; {p2}} (p0))", "always (p0 -> {{p1} : {p2}} (p0))",
        "always (p0 -> {{p1} | {p2}} (p0))", "always (p0 -> !({{p1} | {p2}} (!p0)))",
        "always (p0 -> !({{p1} ; {p2}} (!p0)))",
    ],
    "sere": [
        "{{p0} && {p1}}", "{{p0} & {p1}}", "{{p0}[*3]}", "{{p0}[*2] ; {p1}}",
        "{{p0} && {{p1} ; {p2}}}", "{{p0} & {{p1} ; {p2}}}", "{{{p1} ; {p2}} & {p0}}",
        "{{{p0} ; {p1}} && {{p2} ; {p0}}}", "{{{p0} ; {p1}} | {{p0} ; {p2}}}", "{{p0} | {p0}}",
        "{{p0} | {p1}}", "{{{p0} : {p1}} && {p2}}", "{{p0} & {{p1} : {p2}}}",
    ],
}


def random_props(rule, rng, count):
    out = []
    for _ in range(count):
        if rule in ("sb00", "extract"):
            out.append(ltl(rng, rng.randint(2, 7)))
        elif rule == "equal":
            out.append(rng.choice(["s = a", "s = b", "n = 1", "n = 2", "p0"]) + " & " +
                       ltl(rng, rng.randint(1, 4)))
        elif rule == "sonf":
            out.append(sonf(rng))
        elif rule == "sere":
            out.append("{%s}" % sere(rng, rng.randint(2, 5)))
        else:
            out.append(psl(rng, rng.randint(2, 7)))
    return out


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    driver, corebatch = sys.argv[1], sys.argv[2]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    rules = sys.argv[5].split(",") if len(sys.argv) > 5 else list(TABLES)
    rng = random.Random(seed)
    failures = 0
    checked = 0
    with tempfile.TemporaryDirectory() as tmp:
        for rule in rules:
            model = ENUM_MODEL if rule == "equal" else MODEL
            props = [psl_of(p) for p in TABLES[rule]] + random_props(rule, rng, count)
            path = os.path.join(tmp, rule + ".smv")
            with open(path, "w") as fh:
                fh.write(model + "".join("PSLSPEC %s;\n" % p for p in props))
            ours = diff.run([driver, rule, path])
            lines = ours.stdout.splitlines()
            refused = [l for l in lines if l.startswith("REFUSED")]
            checks = [l[len("CHECK "):] for l in lines if l.startswith("CHECK ")]
            names = sorted(set(l[len("VAR "):] for l in lines if l.startswith("VAR ")))
            if ours.returncode != 0 or refused or not checks:
                print("%s: status %d, %d refused\n%s\n%s" %
                      (rule, ours.returncode, len(refused), "\n".join(refused), ours.stderr[-3000:]),
                      file=sys.stderr)
                failures += 1
            check_path = os.path.join(tmp, rule + "-check.smv")
            with open(check_path, "w") as fh:
                fh.write(model + "".join("VAR %s : boolean;\n" % n for n in names) +
                         "".join("PSLSPEC %s;\n" % c for c in checks))
            core = diff.run_core([corebatch, check_path])
            got = diff.verdicts(core.stdout)
            if len(got) != len(checks):
                print("%s: %d verdicts of %d\n%s" % (rule, len(got), len(checks), core.stderr[-3000:]),
                      file=sys.stderr)
                failures += 1
            for prop, verdict in got:
                checked += 1
                if verdict != "true":
                    print("%s: not kept: %s" % (rule, prop), file=sys.stderr)
                    failures += 1
            bmc = diff.run_core([corebatch, "-bmc", "-bmc_length", "12", check_path])
            for prop in sorted(diff.bmc_false(bmc.stdout)):
                print("%s: BMC counterexample: %s" % (rule, prop), file=sys.stderr)
                failures += 1
            if bmc.returncode != 0:
                print("%s: BMC status %d\n%s" % (rule, bmc.returncode, bmc.stderr[-2000:]),
                      file=sys.stderr)
                failures += 1
    print("%d rewritings checked, %d failures" % (checked, failures))
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
