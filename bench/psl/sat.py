#!/usr/bin/env python3
"""Cost of PSL satisfiability by prime implicants, by formula size.

    sat.py PSLSAT COREBATCH [--sizes 10,20,30] [--count N] [--seed S]
           [--limit SECONDS]

For each size, COUNT random properties over p0, p1, p2 (the generator of
the psl2aut differential test) are put one at a time on the counter model.
Per size it prints the mean time of `pslsat -s bdd`, of `pslsat -s sat`
and of corebatch's own LTL check of the same property on the same model
(each a whole run), all measured in this run, with the ratio of each of
ours to corebatch's. A run that exceeds the limit counts as a time-out for
its column and is left out of the means; a verdict that differs from
corebatch's is printed and makes the exit status 1.
"""
import importlib.util
import os
import random
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def load_aut():
    """aut.py beside this script: its generator loading, timing and
    argument checks serve here too."""
    spec = importlib.util.spec_from_file_location("psl_aut_bench", os.path.join(HERE, "aut.py"))
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod


aut = load_aut()
timed = aut.timed
mean = aut.mean


def key(text):
    return re.sub(r"[{}()\s]", "", text)


def main():
    args, sizes = aut.parse_args(__doc__, "pslsat", "10,20,30")
    gen = aut.load_generator()
    model = gen.MODELS["counter"]
    rng = random.Random(args.seed)
    disagreements = 0
    print("%5s %10s %10s %10s %9s %9s %8s" %
          ("size", "bdd_s", "sat_s", "core_s", "bdd/core", "sat/core", "timeouts"))
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "m.smv")
        for size in sizes:
            cols = {"bdd": [], "sat": [], "core": []}
            timeouts = 0
            for _ in range(args.count):
                prop = gen.formula(rng, size, True)
                expected, timed_out = aut.core_run(args, gen, model, prop, path, cols)
                timeouts += timed_out
                for search in ("bdd", "sat"):
                    ours, ours_s = timed([args.pslsat, "-s", search, path], args.limit)
                    if ours is None:
                        timeouts += 1
                        continue
                    cols[search].append(ours_s)
                    got = gen.verdicts(ours.stdout)
                    if (expected and got and key(got[0][0]) == key(expected[0][0]) and
                            got[0][1] != expected[0][1]):
                        print("size %d, %s: -s %s says %s, corebatch %s" %
                              (size, prop, search, got[0][1], expected[0][1]), file=sys.stderr)
                        disagreements += 1

            core_mean = mean(cols["core"])
            print("%5d %10.4f %10.4f %10.4f %9.2f %9.2f %8d" %
                  (size, mean(cols["bdd"]), mean(cols["sat"]), core_mean,
                   mean(cols["bdd"]) / core_mean if cols["core"] else float("nan"),
                   mean(cols["sat"]) / core_mean if cols["core"] else float("nan"), timeouts))
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
