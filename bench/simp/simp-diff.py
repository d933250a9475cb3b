#!/usr/bin/env python3
"""Differential check of the model simplification chain: on generated finite
SMV models, every LTLSPEC and INVARSPEC has the same BDD verdict in the
original model, behind each step list of simpcheck -s, and in the model
simpcheck -w writes after each list (read back by the core's batch run);
in the model simpcheck -a -w abstracts by predicate clusters, a property
true is true in the original.

  simp-diff.py SIMPCHECK COREBATCH [MODELS] [SEED]
"""
import os
import random
import re
import subprocess
import sys
import tempfile

simpcheck, corebatch = sys.argv[1], sys.argv[2]
models = int(sys.argv[3]) if len(sys.argv) > 3 else 50
rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)
STEP_LISTS = ["ranges", "simplifier", "cleanup", "default", "simplifier,ranges"]
VERDICT = re.compile(r"^-- (specification|invariant) .* is (true|false)$")


def word(v, w):
    return "0ud%d_%d" % (w, v % (1 << w))


def gen_model():
    n = rng.randint(2, 6)
    vs = []
    for i in range(n):
        kind = rng.choice(["range", "range", "word", "bool", "enum"])
        arg = None
        if kind == "range":
            lo = rng.randint(-2, 4)
            arg = (lo, lo + rng.randint(1, 9))
        elif kind == "word":
            arg = rng.randint(2, 8)
        vs.append(("x%d" % i, kind, arg))
    L = ["MODULE main", "VAR"]
    for name, kind, arg in vs:
        t = {"range": lambda a: "%d..%d" % a, "word": lambda a: "unsigned word[%d]" % a,
             "bool": lambda a: "boolean", "enum": lambda a: "{red, green, blue}"}[kind](arg)
        L.append("  %s : %s;" % (name, t))
    L.append("FROZENVAR k : 0..3;")
    L.append("IVAR i : 0..3;")
    L.append("ASSIGN")
    ranges = [v for v in vs if v[1] == "range"]
    preds = ["k = %d" % rng.randint(0, 3), "i < 2"]
    for name, kind, arg in vs:
        if kind == "range":
            lo, hi = arg
            if rng.random() < 0.7:
                L.append("  init(%s) := %d;" % (name, rng.randint(lo, hi)))
            c = rng.randint(0, 3)
            if c == 0:
                nxt = "case %s < %d : %s + 1; TRUE : %d; esac" % (name, hi, name, lo)
            elif c == 1:
                nxt = "case i < 2 & %s > %d : %s - 1; TRUE : %s; esac" % (name, lo, name, name)
            elif c == 2:
                nxt = "{%d, %d}" % (rng.randint(lo, hi), rng.randint(lo, hi))
            else:
                nxt = str(rng.randint(lo, hi))
            L.append("  next(%s) := %s;" % (name, nxt))
            preds.append("%s %s %d" % (name, rng.choice(["<", "<=", "=", ">="]), rng.randint(lo, hi)))
        elif kind == "word":
            w = arg
            if rng.random() < 0.8:
                L.append("  init(%s) := %s;" % (name, word(rng.randint(0, 2), w)))
            bound = rng.randint(1, min(20, (1 << w) - 1))
            L.append("  next(%s) := case %s < %s : %s + %s; TRUE : %s; esac;" % (
                name, name, word(bound, w), name, word(1, w), word(0, w)))
            preds.append("%s <= %s" % (name, word(rng.randint(0, bound), w)))
        elif kind == "bool":
            L.append("  next(%s) := %s;" % (name, rng.choice(["!%s" % name, "i < 2", name])))
            preds.append(name)
        else:
            if rng.random() < 0.7:
                L.append("  init(%s) := red;" % name)
            L.append("  next(%s) := case %s = red : {green, blue}; TRUE : red; esac;" % (name, name))
            preds.append("%s = %s" % (name, rng.choice(["red", "green", "blue"])))
    if ranges and rng.random() < 0.5:
        a, b = rng.sample(ranges + ranges, 2)
        if a[0] != b[0]:
            L.append("INVAR %s = %s + %d;" % (a[0], b[0], rng.randint(-1, 1)))
    if rng.random() < 0.5:
        L.append("INIT k = %d;" % rng.randint(0, 3))
    if ranges and rng.random() < 0.4:
        name, _, (lo, hi) = rng.choice(ranges)
        L.append("INIT %s = %d;" % (name, rng.randint(lo, hi)))
    if ranges and rng.random() < 0.3:
        name, _, (lo, hi) = rng.choice(ranges)
        L.append("TRANS next(%s) = %s | next(%s) = %d;" % (name, name, name, lo))
    for _ in range(4):
        p = rng.choice(preds).replace("i < 2", "k < 2")
        q = rng.choice(preds).replace("i < 2", "k < 2")
        L.append(rng.choice(["LTLSPEC G (%s -> F %s);", "LTLSPEC F G (%s | %s);",
                             "INVARSPEC %s | %s;", "LTLSPEC G (%s -> X %s);"]) % (p, q))
    return "\n".join(L) + "\n"


def verdicts(text):
    return [l.replace('"_', '').replace('"', '') for l in text.splitlines() if VERDICT.match(l)]


def norm(vs):
    # Property texts differ after rewriting; the order and the verdicts stay.
    return [v.rsplit(" is ", 1)[1] for v in vs]


status = 0
with tempfile.TemporaryDirectory() as tmp:
    for m in range(models):
        text = gen_model()
        path = os.path.join(tmp, "m%d.smv" % m)
        with open(path, "w") as f:
            f.write(text)
        ref = subprocess.run([corebatch, "-quiet", "-dcx", path], capture_output=True, text=True)
        want = verdicts(ref.stdout)
        ltl_want = [v for v in want if v.startswith("-- specification")]
        if not want:
            print("model %d: no verdicts from the original\n%s%s" % (m, text, ref.stdout + ref.stderr))
            status = 1
            continue
        for steps in [""] + STEP_LISTS:
            out = os.path.join(tmp, "w%d.smv" % m)
            r = subprocess.run([simpcheck, "-s", steps, "-w", out, path], capture_output=True, text=True)
            got = verdicts(r.stdout)
            if r.returncode != 0 or sorted(got) != sorted(ltl_want):
                print("model %d, steps '%s': LTL verdicts differ\n%s" % (m, steps, text))
                print("want", ltl_want, "\ngot", got, r.stderr[-2000:])
                status = 1
            back = subprocess.run([corebatch, "-quiet", "-dcx", out], capture_output=True, text=True)
            if sorted(norm(verdicts(back.stdout))) != sorted(norm(want)):
                print("model %d, steps '%s': written model differs\n%s" % (m, steps, text))
                print("want", want, "\ngot", verdicts(back.stdout), back.stderr[-2000:])
                with open(out) as f:
                    print(f.read())
                status = 1
        out = os.path.join(tmp, "a%d.smv" % m)
        r = subprocess.run([simpcheck, "-a", "-w", out, path], capture_output=True, text=True)
        back = subprocess.run([corebatch, "-quiet", "-dcx", out], capture_output=True, text=True)
        original = {v.rsplit(" is ", 1)[0]: v.rsplit(" is ", 1)[1] for v in want}
        abstract = verdicts(back.stdout)
        if r.returncode != 0 or len(abstract) != len(want):
            print("model %d: the abstract model does not check\n%s" % (m, text))
            print(r.stderr[-2000:], back.stdout[-2000:], back.stderr[-2000:])
            status = 1
        for v in abstract:
            head, verdict = v.rsplit(" is ", 1)
            if verdict == "true" and original.get(head) == "false":
                print("model %d: '%s' is true in the abstraction only\n%s" % (m, head, text))
                status = 1
sys.exit(status)
