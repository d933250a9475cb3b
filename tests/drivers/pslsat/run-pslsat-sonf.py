#!/usr/bin/env python3
"""The SONF text of a property's negation keeps the property's verdict.

For a table of properties and random ones over p0, p1, p2, each alone in a
model of free atoms: corebatch decides the PSLSPEC; pslsat -w 1 and -w 2
write the model with the SONF text of the negation by either scheme, and
corebatch's check of its one LTL specification must give the same verdict. A property the normal form
refuses must fail pslsat with a message naming the refusal; at least the
table's properties must be compared.

usage: run-pslsat-sonf.py PSLSAT COREBATCH [SEED] [COUNT]
"""
import os
import random
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "psl2aut"))
from importlib import import_module  # noqa: E402
import served  # noqa: E402

diff = import_module("run-psl2aut-diff")
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pslrewrite"))
rewrite = import_module("run-pslrewrite-diff")

MODEL = "MODULE main\nVAR p0 : boolean; p1 : boolean; p2 : boolean;\n"

TABLE = [
    "p0 & !p1", "always (p0 -> next p1)", "eventually! p2", "always (p0 -> eventually! p1)",
    "never p2", "p0 until! p1", "{p0 ; p1} (p2)", "{p0 ; p1[*] ; p2} (p0)", "{p0[+]} (p1)",
    "always {p0 ; p1} (p2)", "never {p0 ; p0}", "eventually! {p0 ; p1}", "{p0 ; p1}",
    "!({p0 ; p1} (p2))", "always (p0 -> {p1 ; p2} (p0))", "{{p0 ; p1} | {p2}} (p1)",
    "{{p0 ; p1} && {TRUE ; p2}} (p0)", "always ((p0 & next p1) -> eventually! p2)",
]


def random_property(rng):
    """Unions of different lengths, counted repetitions of several cycles
    and fusions of nested concatenations are drawn; at most one until keeps
    the BDD checks quick."""
    while True:
        f = rewrite.psl(rng, rng.randint(2, 7))
        if len(diff.TEMPORAL_BINARY.findall(f)) <= 1:
            return f


def verdict(result):
    got = diff.verdicts(result.stdout)
    return got[0][1] if len(got) == 1 else None


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    pslsat, corebatch = sys.argv[1], sys.argv[2]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    rng = random.Random(seed)
    props = list(TABLE)
    while len(props) < len(TABLE) + count:
        f = random_property(rng)
        if f not in props:
            props.append(f)
    failures = compared = refused = 0
    with tempfile.TemporaryDirectory() as tmp:
        model = os.path.join(tmp, "m.smv")
        sonf = os.path.join(tmp, "sonf.smv")
        for i, prop in enumerate(props):
            with open(model, "w") as fh:
                fh.write(MODEL + "PSLSPEC %s;\n" % prop)
            expected = verdict(diff.run_core([corebatch, model]))
            if expected is None:
                continue
            for scheme in ("1", "2"):
                # Some seventy runs: one process of the driver serves them all.
                ours = served.run([pslsat, "-w", scheme, "-o", sonf, model])
                if (ours.returncode == 1 and "could not be written" in ours.stderr
                        and i >= len(TABLE)):
                    refused += 1
                    continue
                back = diff.run_core([corebatch, sonf]) if ours.returncode == 0 else None
                got = verdict(back) if back is not None else None
                if got != expected:
                    print("%s (-w %s): the core says %s, its SONF text %s\n%s%s" %
                          (prop, scheme, expected, got, ours.stderr[-2000:],
                           back.stderr[-2000:] if back is not None else ""), file=sys.stderr)
                    failures += 1
                else:
                    compared += 1
    print("%d verdicts compared, %d refused, %d failures" % (compared, refused, failures))
    return 1 if failures or compared < 2 * len(TABLE) else 0


if __name__ == "__main__":
    sys.exit(main())
