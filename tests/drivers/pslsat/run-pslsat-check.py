#!/usr/bin/env python3
"""PSL satisfiability by prime implicants agrees with the core's check.

For a table of properties and random ones over p0, p1, p2, on a model of
free atoms and on a counter whose one path fixes every verdict, pslsat
decides every PSLSPEC with the BDD search and with the SAT search, by
default and under each variant; every verdict must be the one corebatch
gives. A property pslsat cannot decide fails the test, but for the
automata library's refusal of a counted repetition ("Unknown operator in
sere") under autlib. The SAT search of the monolithic variant is not run:
its unbounded completeness checks on the free model take minutes.

usage: run-pslsat-check.py PSLSAT COREBATCH [SEED] [COUNT] [MODES]
MODES: comma-separated search:variant pairs (variant "" for the default).
"""
import os
import random
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "psl2aut"))
from importlib import import_module  # noqa: E402

sys.path.insert(0, HERE)
diff = import_module("run-psl2aut-diff")
sonf = import_module("run-pslsat-sonf")
sys.path.insert(0, os.path.join(HERE, ".."))
import served  # noqa: E402

MODELS = {name: diff.MODELS[name] for name in ("free", "counter")}

TABLE = [
    "p0 & !p1", "always (p0 -> next p1)", "eventually! p2", "always (p0 -> eventually! p1)",
    "never p2", "p0 until! p1", "{p0 ; p1} (p2)", "{p0 ; p1[*] ; p2} (p0)",
    "always {p0 ; p1} (p2)", "never {p0 ; p0}", "eventually! {p0 ; p1}",
    "always (p0 -> {p1 ; p2} (p0))", "{{p0 ; p1} | {p2}} (p1)",
    "(always p0) | !(always p0)", "(always p0) & !(always p0)", "p0 | !p0",
    "(p0 & always p1) | (!p0 & eventually! p2)", "always p0 -> eventually! p0",
]

VARIANTS = ["", "noba", "feedback", "date07", "ltl_modules", "autlib", "monolithic"]


def key(text):
    return re.sub(r"[{}()\s]", "", text)


def keyed(text):
    out = {}
    for prop, verdict in diff.verdicts(text):
        out.setdefault(key(prop), set()).add(verdict)
    return out


def core_verdicts(corebatch, model, props, tmp):
    """corebatch's verdicts by key. Its batch stops at the first property it
    refuses, so the ones missing are asked again one by one."""
    path = os.path.join(tmp, "core.smv")

    def ask(some):
        with open(path, "w") as fh:
            fh.write(model + "".join("PSLSPEC %s;\n" % p for p in some))
        return keyed(diff.run_core([corebatch, path]).stdout)

    got = ask(props)
    if len(got) < len(set(props)):
        for p in props:
            got.update(ask([p]))
    return got


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    pslsat, corebatch = sys.argv[1], sys.argv[2]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 10
    if len(sys.argv) > 5:
        modes = [tuple(m.split(":")) for m in sys.argv[5].split(",")]
    else:
        modes = [(s, v) for s in ("bdd", "sat") for v in VARIANTS
                 if (s, v) != ("sat", "monolithic")]
    rng = random.Random(seed)
    failures = compared = 0
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "m.smv")
        for name, model in MODELS.items():
            props = list(TABLE)
            while len(props) < len(TABLE) + count:
                f = sonf.random_property(rng)
                if f not in props:
                    props.append(f)
            with open(path, "w") as fh:
                fh.write(model + "".join("PSLSPEC %s;\n" % p for p in props))
            expected = core_verdicts(corebatch, model, props, tmp)
            for search, variant in modes:
                cmd = [pslsat, "-s", search] + (["-v", variant] if variant else []) + [path]
                ours = served.run(cmd)
                got = keyed(ours.stdout)
                label = "%s -s %s%s" % (name, search, " -v " + variant if variant else "")
                refusals = variant == "autlib" and "Unknown operator in sere" in ours.stderr
                if (ours.returncode != 0 and not refusals) or not got:
                    print("%s: status %d\n%s" % (label, ours.returncode, ours.stderr[-3000:]),
                          file=sys.stderr)
                    failures += 1
                    continue
                for k in expected:
                    verdict = got.get(k, set())
                    if not verdict and refusals and re.search(r"\[\*\d", k):
                        continue
                    if verdict != expected[k] or len(verdict) != 1:
                        print("%s: %s is %s by pslsat, %s by corebatch" %
                              (label, k, sorted(verdict), sorted(expected[k])), file=sys.stderr)
                        failures += 1
                    else:
                        compared += 1
    print("%d verdicts compared, %d failures" % (compared, failures))
    return 1 if failures or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
