#!/usr/bin/env python3
"""Cost of the PSL automata by formula size.

    aut.py PSL2AUT COREBATCH [--sizes 10,20,30,40] [--count N] [--seed S]
           [--limit SECONDS]

For each size, COUNT random properties over p0, p1, p2 (the generator of
the psl2aut differential test) are put one at a time on the counter model.
Per size it prints the mean locations and edges of the automaton of the
negation, the translation time, the time of the product check with the
breakpoint encoding and with its self-loop variant, and corebatch's own
LTL check of the same property on the same model (its whole run), all measured
in this run,
with the ratio of our check to corebatch's. A run that exceeds the limit
counts as a time-out for its column and is left out of the means; a verdict
that differs from corebatch's is printed and makes the exit status 1.
"""
import argparse
import importlib.util
import os
import random
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DIFF = os.path.join(HERE, "..", "..", "tests", "drivers", "psl2aut", "run-psl2aut-diff.py")


def load_generator():
    spec = importlib.util.spec_from_file_location("psl2aut_diff", DIFF)
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod


STATS = re.compile(r"psl2aut: .*: (\d+) locations, (\d+) edges, translation ([0-9.]+) s, "
                   r"check ([0-9.]+) s$")


def timed(cmd, limit):
    start = time.monotonic()
    try:
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=limit)
    except subprocess.TimeoutExpired:
        return None, None
    return p, time.monotonic() - start


def positive(text):
    value = int(text)
    if value <= 0:
        raise argparse.ArgumentTypeError("must be positive: %s" % text)
    return value


def parse_args(doc, ours, sizes):
    """The arguments of this benchmark and of sat.py: our driver OURS and
    corebatch, the sizes (SIZES by default), count, seed and limit. The
    usage is the third line of DOC; the sizes come back as a list."""
    ap = argparse.ArgumentParser(usage=doc.splitlines()[2].strip())
    ap.add_argument(ours)
    ap.add_argument("corebatch")
    ap.add_argument("--sizes", default=sizes)
    ap.add_argument("--count", type=positive, default=5)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--limit", type=positive, default=60)
    args = ap.parse_args()
    try:
        return args, [positive(s) for s in args.sizes.split(",")]
    except (ValueError, argparse.ArgumentTypeError):
        ap.error("--sizes takes positive numbers separated by commas")


def core_run(args, gen, model, prop, path, cols):
    """Puts PROP on MODEL in PATH and runs corebatch's check of it: its
    verdicts (None without an answer) and whether it timed out; its time
    goes to cols["core"]."""
    with open(path, "w") as fh:
        fh.write(model + "PSLSPEC %s;\n" % prop)
    core, core_s = timed([args.corebatch, path], args.limit)
    if core is None:
        return None, True
    cols["core"].append(core_s)
    return gen.verdicts(core.stdout), False


def mean(xs):
    return sum(xs) / len(xs) if xs else float("nan")


def main():
    args, sizes = parse_args(__doc__, "psl2aut", "10,20,30,40")
    gen = load_generator()
    model = gen.MODELS["counter"]
    rng = random.Random(args.seed)
    disagreements = 0
    print("%5s %6s %6s %10s %10s %10s %10s %7s %8s" %
          ("size", "locs", "edges", "transl_s", "bp_s", "opt_s", "core_s", "ratio", "timeouts"))
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "m.smv")
        for size in sizes:
            cols = {"locs": [], "edges": [], "transl": [], "breakpoint": [], "opt": [], "core": []}
            timeouts = 0
            for _ in range(args.count):
                prop = gen.formula(rng, size, True)
                expected, timed_out = core_run(args, gen, model, prop, path, cols)
                timeouts += timed_out
                for encoding in ("breakpoint", "opt"):
                    ours, _ = timed([args.psl2aut, "-s", "-e", encoding, path], args.limit)
                    if ours is None:
                        timeouts += 1
                        continue
                    m = [STATS.match(line) for line in ours.stderr.splitlines()]
                    m = [x for x in m if x]
                    if not m:
                        print("size %d: no statistics for %s\n%s" % (size, prop, ours.stderr[-500:]),
                              file=sys.stderr)
                        continue
                    locs, edges, transl, check = m[-1].groups()
                    cols[encoding].append(float(check))
                    if encoding == "breakpoint":
                        cols["locs"].append(int(locs))
                        cols["edges"].append(int(edges))
                        cols["transl"].append(float(transl))
                    got = gen.verdicts(ours.stdout)
                    if expected and got and got[0][1] != expected[0][1]:
                        print("size %d, %s: %s says %s, corebatch %s" %
                              (size, prop, encoding, got[0][1], expected[0][1]), file=sys.stderr)
                        disagreements += 1

            ratio = mean(cols["breakpoint"]) / mean(cols["core"]) if cols["core"] else float("nan")
            print("%5d %6.1f %6.1f %10.4f %10.4f %10.4f %10.4f %7.2f %8d" %
                  (size, mean(cols["locs"]), mean(cols["edges"]), mean(cols["transl"]),
                   mean(cols["breakpoint"]), mean(cols["opt"]), mean(cols["core"]), ratio, timeouts))
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
