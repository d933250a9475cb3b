#!/usr/bin/env python3
"""The core's SERE conversion against a direct reading of the SEREs.

Every model here has one path, a lasso over a counter c whose atoms p0, p1,
p2 are random sets of counter values, so a property's verdict is its value
on that one word. The script draws SEREs of fixed length (concatenation,
fusion, unions of different lengths, length-matching and non-length-
matching and, counted repetitions of several cycles) and computes each
property's value by matching the SEREs on the lasso itself; corebatch's
BDD check of the same PSLSPECs (which goes through the core's PSL-to-LTL
conversion) must give those values. pslsat's other tests use corebatch as
their oracle; this one checks the oracle.

usage: run-core-sere-lasso.py COREBATCH [SEED] [MODELS] [PROPS_PER_MODEL]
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


class Lasso:
    def __init__(self, rng):
        self.n = rng.randint(2, 6)
        self.loop = rng.randint(0, self.n - 1)
        self.val = {a: [rng.random() < 0.5 for _ in range(self.n)] for a in ATOMS}

    def state(self, i):
        if i < self.n:
            return i
        period = self.n - self.loop
        return self.loop + (i - self.loop) % period

    def holds(self, b, i):
        """b is a tuple tree of a propositional SERE element."""
        op = b[0]
        if op == "TRUE":
            return True
        if op == "atom":
            return self.val[b[1]][self.state(i)]
        if op == "not":
            return not self.holds(b[1], i)
        return self.holds(b[1], i) and self.holds(b[2], i)

    def smv(self):
        text = "MODULE main\nVAR c : 0..%d;\nASSIGN init(c) := 0;\n" % (self.n - 1)
        text += "next(c) := case c = %d : %d; TRUE : c + 1; esac;\nDEFINE\n" % (
            self.n - 1, self.loop)
        for a in ATOMS:
            on = ["c = %d" % s for s in range(self.n) if self.val[a][s]]
            text += "  %s := %s;\n" % (a, " | ".join(on) if on else "FALSE")
        return text


def boolean(rng):
    a = ("atom", rng.choice(ATOMS))
    # Mostly loose elements, so that the SEREs do match.
    pick = rng.random()
    if pick < 0.3:
        return ("TRUE",)
    if pick < 0.55:
        return ("not", a)
    if pick < 0.62:
        return ("and", a, ("atom", rng.choice(ATOMS)))
    return a


def bool_text(b):
    if b[0] == "TRUE":
        return "TRUE"
    if b[0] == "atom":
        return b[1]
    if b[0] == "not":
        return ("!(%s)" if b[1][0] == "and" else "!%s") % bool_text(b[1])
    return "%s & %s" % (bool_text(b[1]), bool_text(b[2]))


def literal_at(rng, w, i):
    """Mostly an element that holds at step i, so that the SERE matches."""
    b = boolean(rng)
    if rng.random() < 0.15 or w.holds(b, i):
        return b
    return ("not", b) if b[0] != "not" else b[1]


def sere(rng, w, size, i, star=True):
    """A SERE of bounded length that never matches the empty word, drawn so
    that it tends to match the letters from step i, and the step where that
    match ends; the core reads no repetition under && or &."""
    if size <= 1:
        return ("bool", literal_at(rng, w, i)), i + 1
    op = rng.choice([";", ";", ":", "|", "&&", "&", "&"] + (["*"] if star else []))
    if op == "*":
        r, end = sere(rng, w, min(size - 1, 3), i)
        return ("*", r, rng.randint(1, 3)), end
    left = rng.randint(1, size - 1)
    inner = star and op not in ("&&", "&")
    a, end = sere(rng, w, left, i, inner)
    # The right operand starts where the left one's match ends for ";",
    # on its last letter for ":", and with it otherwise.
    start = {";": end, ":": end - 1}.get(op, i)
    b, end_b = sere(rng, w, size - left, start, inner)
    return (op, a, b), end if op in ("|", "&&") else max(end, end_b)


def sere_text(r):
    if r[0] == "bool":
        return "{%s}" % bool_text(r[1])
    if r[0] == "*":
        return "{%s[*%d]}" % (sere_text(r[1]), r[2])
    return "{%s %s %s}" % (sere_text(r[1]), r[0], sere_text(r[2]))


def ends(w, r, i):
    """The positions j > i such that the letters i .. j-1 match r."""
    op = r[0]
    if op == "bool":
        return {i + 1} if w.holds(r[1], i) else set()
    if op == "*":
        out = {i}
        for _ in range(r[2]):
            out = {k for j in out for k in ends(w, r[1], j)}
        return out
    a = ends(w, r[1], i)
    if op == ";":
        return {k for j in a for k in ends(w, r[2], j)}
    if op == ":":
        return {k for j in a for k in ends(w, r[2], j - 1)}
    b = ends(w, r[2], i)
    if op == "|":
        return a | b
    if op == "&&":
        return a & b
    return {max(x, y) for x in a for y in b}


def key(text):
    """A property text without blanks, braces and parentheses, as the core's
    printing of it gives too ({r} (c) is printed {r} |-> c!)."""
    return re.sub(r"[{}()\s]", "", text)


def implication(body, c, value):
    return "%s (%s)" % (body, c), key(body) + "|->" + key(c) + "!", value


def prop(rng, w):
    """A property text, its key and its value on the lasso's word."""
    form = rng.choice(["impl", "always", "always", "match", "never", "eventually", "next"])
    at_start = form in ("impl", "match", "next")
    r, _ = sere(rng, w, rng.randint(2, 6), 0 if at_start else rng.randrange(w.n))
    body = sere_text(r)
    # Every position of the word starts a suffix equal to that of one of
    # the first n positions.
    starts = range(w.n)
    cond = boolean(rng)
    c = bool_text(cond)

    def holds(j):
        return w.holds(cond, j)

    if form == "impl":
        return implication(body, c, all(holds(j - 1) for j in ends(w, r, 0)))
    if form == "always":
        ok = all(holds(j - 1) for i in starts for j in ends(w, r, i))
        return "always (%s (%s))" % (body, c), "always" + key(body) + "|->" + key(c) + "!", ok
    if form == "next":
        text = "%s |=> {%s}!" % (body, c)
        return text, key(text), all(holds(j) for j in ends(w, r, 0))
    if form == "match":
        return body, key(body), bool(ends(w, r, 0))
    some = any(ends(w, r, i) for i in starts)
    text = ("never %s" if form == "never" else "eventually! %s") % body
    return text, key(text), some == (form != "never")


# On the word of p0 at even and p1 at odd steps: (SERE, condition, value of
# {SERE} (condition)); with FALSE the value says that the SERE does not
# match from the start.
ALTERNATING = "MODULE main\nVAR c : 0..1;\nASSIGN init(c) := 0; next(c) := 1 - c;\n" \
    "DEFINE p0 := c = 0; p1 := c = 1; p2 := FALSE;\n"
TABLE = [
    ("{{p0 ; p1 ; p0} & {p0 ; TRUE}}", "FALSE", False),
    ("{{p0} & {p0 ; p1 ; p0 ; p1}}", "FALSE", False),
    ("{{{p0 ; p1} | {p0}} & {p0 ; p1 ; p0}}", "FALSE", False),
    ("{{p0 ; p1 ; p0 ; p1} & {p0 ; !p0}}", "FALSE", False),
    ("{{p0 ; p1} & {{p0} : {p0 ; p1}}}", "FALSE", False),
    ("{{p0 ; p1} & {p0 ; p0}}", "FALSE", True),
    ("{{p0 ; p1 ; p0} & {TRUE ; TRUE}}", "p1", False),
    ("{{p0 ; p1 ; p0} & {TRUE ; TRUE}}", "p0", True),
]


def check(corebatch, path, drawn, label):
    """drawn: (text, key, value) per PSLSPEC of path. The core checks the
    properties in an order of its own: its verdicts are matched by key."""
    result = diff.run_core([corebatch, path])
    got = {}
    for text, verdict in diff.verdicts(result.stdout):
        got.setdefault(key(text), set()).add(verdict)
    failures = 0
    for text, k, value in drawn:
        want = "true" if value else "false"
        if got.get(k) != {want}:
            print("%s: %s is %s on the lasso, corebatch says %s\n%s" %
                  (label, text, want, sorted(got.get(k, [])), result.stderr[-1000:]),
                  file=sys.stderr)
            failures += 1
    return failures, len(drawn)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    corebatch = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    models = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    per_model = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    rng = random.Random(seed)
    failures = compared = 0
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "m.smv")
        batches = [(ALTERNATING, [implication(*row) for row in TABLE], "table")]
        for m in range(models):
            w = Lasso(rng)
            batches.append((w.smv(), [prop(rng, w) for _ in range(per_model)], "model %d" % m))
        for model, drawn, label in batches:
            with open(path, "w") as fh:
                fh.write(model + "".join("PSLSPEC %s;\n" % p for p, _, _ in drawn))
            f, c = check(corebatch, path, drawn, label)
            failures, compared = failures + f, compared + c
    print("%d verdicts compared, %d failures" % (compared, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
