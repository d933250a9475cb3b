#!/usr/bin/env python3
"""Differential check of range extraction: on generated finite models
(ranges, unsigned words, enumerations and Booleans, with guarded counters,
cross-variable updates, free choices and invariants), every value a state
variable takes in the reachable states must lie in the range simpcheck -r
computed for it (an empty range: no state is reachable). The ranges become INVARSPECs of the model, and the core's
BDD batch run must find each true.

  run-simp-ranges.py SIMPCHECK COREBATCH [MODELS] [SEED]
"""
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import served  # noqa: E402

simpcheck, corebatch = sys.argv[1], sys.argv[2]
models = int(sys.argv[3]) if len(sys.argv) > 3 else 12
rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 67)


def word(v, w):
    return "0ud%d_%d" % (w, v % (1 << w))


def gen_model():
    n = rng.randint(2, 8)
    vars_ = []
    for i in range(n):
        kind = rng.choice(["range", "range", "word", "bool", "enum"])
        if kind == "range":
            lo = rng.randint(-3, 5)
            vars_.append(("x%d" % i, kind, (lo, lo + rng.randint(1, 12))))
        elif kind == "word":
            vars_.append(("x%d" % i, kind, rng.randint(2, 5)))
        else:
            vars_.append(("x%d" % i, kind, None))
    lines = ["MODULE main", "VAR"]
    for name, kind, arg in vars_:
        t = {"range": lambda a: "%d..%d" % a, "word": lambda a: "unsigned word[%d]" % a,
             "bool": lambda a: "boolean", "enum": lambda a: "{red, green, blue}"}[kind](arg)
        lines.append("  %s : %s;" % (name, t))
    lines.append("IVAR i : 0..7;")
    lines.append("ASSIGN")
    ranges = [v for v in vars_ if v[1] == "range"]
    for name, kind, arg in vars_:
        if kind == "range":
            lo, hi = arg
            if rng.random() < 0.8:
                a = rng.randint(lo, hi)
                init = str(a) if rng.random() < 0.6 else "{%d, %d}" % (a, rng.randint(lo, hi))
                lines.append("  init(%s) := %s;" % (name, init))
            other = rng.choice(ranges)[0]
            k = rng.randint(1, 3)
            stop = rng.randint(lo, hi)
            choice = rng.randint(0, 3)
            if choice == 0:
                nxt = "case %s + %d <= %d : %s + %d; TRUE : %d; esac" % (name, k, stop, name, k, lo)
            elif choice == 1:
                nxt = "case %s < %d : %d; %s < %d : %s + 1; TRUE : %s; esac" % (
                    other, rng.randint(-2, 8), rng.randint(lo, hi), name, stop, name, name)
            elif choice == 2:
                nxt = "case i < 3 & %s > %d : %s - 1; TRUE : %d; esac" % (name, lo, name, stop)
            else:
                nxt = "{%d, %d}" % (rng.randint(lo, hi), rng.randint(lo, hi))
            lines.append("  next(%s) := %s;" % (name, nxt))
        elif kind == "word":
            w = arg
            if rng.random() < 0.8:
                lines.append("  init(%s) := %s;" % (name, word(rng.randint(0, 3), w)))
            same = [v[0] for v in vars_ if v[1] == "word" and v[2] == w]
            other = rng.choice(same)
            choice = rng.randint(0, 2)
            if choice == 0:
                nxt = "case %s < %s : %s + %s; TRUE : %s; esac" % (
                    name, word(rng.randint(1, (1 << w) - 1), w), name, word(1, w),
                    word(rng.randint(0, 2), w))
            elif choice == 1:
                nxt = "%s + %s" % (name, other)
            else:
                nxt = "case %s = %s : %s; TRUE : %s & %s; esac" % (
                    name, other, word(rng.randint(0, 5), w), name, other)
            lines.append("  next(%s) := %s;" % (name, nxt))
        elif kind == "bool":
            if rng.random() < 0.5:
                lines.append("  init(%s) := FALSE;" % name)
            lines.append("  next(%s) := %s;" % (name, rng.choice(["!%s" % name, "i < 4", "%s" % name])))
        else:
            if rng.random() < 0.7:
                lines.append("  init(%s) := %s;" % (name, rng.choice(["red", "green"])))
            lines.append("  next(%s) := case %s = red : green; TRUE : %s; esac;" % (
                name, name, rng.choice(["red", "{red, blue}", name])))
    for name, kind, arg in ranges:
        if rng.random() < 0.3:
            lo, hi = arg
            a = rng.randint(lo, hi)
            lines.append("INVAR %s >= %d & %s <= %d;" % (name, a, name, min(hi, a + rng.randint(0, 6))))
    return "\n".join(lines) + "\n", [v[0] for v in vars_]


def spec(name, domain):
    items = domain.split(", ")
    parts = []
    for item in items:
        if ".." in item:
            lo, hi = item.split("..")
            parts.append("(%s >= %s & %s <= %s)" % (name, lo, name, hi))
        else:
            parts.append("%s = %s" % (name, item))
    return "INVARSPEC " + " | ".join(parts) + ";"


status = 0
with tempfile.TemporaryDirectory() as tmp:
    for m in range(models):
        text, names = gen_model()
        path = os.path.join(tmp, "m%d.smv" % m)
        with open(path, "w") as f:
            f.write(text)
        r = subprocess.run([simpcheck, "-r", path], capture_output=True, text=True)
        if r.returncode != 0:
            print("model %d: simpcheck failed:\n%s%s\n%s" % (m, r.stdout, r.stderr, text))
            status = 1
            continue
        specs = []
        for line in r.stdout.splitlines():
            g = re.match(r"Range of '(\w+)': VarDomain \(width:(-?\d+)(, UNDEF)?\): \{ (.*) \}$", line)
            if g is None:
                continue
            if g.group(3) or g.group(1) == "i":
                continue
            # An empty range says that no state is reachable.
            specs.append(spec(g.group(1), g.group(4)) if g.group(4) else "INVARSPEC FALSE;")
        checked = os.path.join(tmp, "c%d.smv" % m)
        with open(checked, "w") as f:
            f.write(text + "\n".join(specs) + "\n")
        # One process of corebatch serves every check.
        r = served.run([corebatch, "-quiet", checked])
        verdicts = [l for l in r.stdout.splitlines() if re.match(r"^-- .* is (true|false)$", l)]
        if len(verdicts) != len(specs) or any(l.endswith("is false") for l in verdicts):
            print("model %d: a reachable value lies outside its range:" % m)
            print(text + "\n".join(specs))
            print(r.stdout[-3000:], r.stderr[-2000:])
            status = 1
sys.exit(status)
