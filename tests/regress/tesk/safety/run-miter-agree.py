#!/usr/bin/env python3
"""The concrete and the abstract miter of two relays in series against
enumeration: for every Boolean function f of a relay's input and its active
fault (the 16 of them), the leaf implementation outp = f(inp, hist_stuck &
can_fail) gets both miters, each read back and composed into its system
implementation, and for every set S of the two faults the invariant "the
faults outside S are off -> the miter's output y holds" is checked by the
core's batch checker. The relays are fed the top input (miter.kyv) or, in
miter_fed.kyv, the constant FALSE, the second through a define; in
miter_negated.kyv the second reads a define that negates the first's
output and joins the top input (it agrees where the first's output does).

The concrete verdict must be what the values say (the faulty copies with
any input and faults in S against the reference copies, which cannot
fail); the abstract one what the agreement relations of the abstract
modules, composed along the series, say (the first relay's input agrees:
both copies read the top input, or the same constant). The abstraction may
only lose precision: an invariant it proves holds concretely.

  run-miter-agree.py TESK COREBATCH
"""
import itertools
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "drivers"))
import served  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
B = ["FALSE", "TRUE"]
LEAVES = ("a", "b")


def implementation(table):
    f = "(inp ? (active ? %s : %s) : (active ? %s : %s))" % (
        B[table[(1, 1)]], B[table[(1, 0)]], B[table[(0, 1)]], B[table[(0, 0)]])
    return ("MODULE main\nVAR\n  __CIL___inst : __CIL__(inp, can_fail);\nVAR\n  inp : boolean;\n"
            "FROZENVAR\n  can_fail : boolean;\nDEFINE\n  outp := __CIL___inst.outp;\n\n"
            "MODULE __CIL__(inp, can_fail)\nVAR\n  hist_stuck : boolean;\n"
            "DEFINE\n  active := hist_stuck & can_fail;\n  outp := %s;\n" % f)


def concrete_holds(table, faults, inputs, between):
    """Whether the outputs agree for every input and faults in the set; the
    second relay reads between(the first's output, the input)."""
    for x in inputs:
        for hs in itertools.product((0, 1), repeat=2):
            if any(h and leaf not in faults for h, leaf in zip(hs, LEAVES)):
                continue
            fal, ref = table[(x, hs[0])], table[(x, 0)]
            fal, ref = between(fal, x), between(ref, x)
            fal, ref = table[(fal, hs[1])], table[(ref, 0)]
            if fal != ref:
                return False
    return True


def abstract_holds(table, faults):
    """The same through the relation of each abstract module: the
    (input agreement, output agreement, fault) triples some pair of copies
    shows."""
    relation = set()
    for ref_in, fal_in, h in itertools.product((0, 1), repeat=3):
        relation.add((int(ref_in == fal_in), int(table[(ref_in, 0)] == table[(fal_in, h)]), h))
    agreements = {1}
    for leaf in LEAVES:
        agreements = {o for i, o, h in relation
                      if i in agreements and (h == 0 or leaf in faults)}
    return agreements == {1}


def faults_of(xml):
    return re.findall(r'history="([^"]*)"', xml)


def tesk_run(tesk, work, script):
    with open(os.path.join(work, "m.cmd"), "w") as f:
        f.write(script + "quit\n")
    return subprocess.run([tesk, "-tesk-discrete-time", "-quiet", "-source", "m.cmd"], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)


def main():
    tesk, corebatch = sys.argv[1], sys.argv[2]
    subsets = [set(s) for n in range(3) for s in itertools.combinations(LEAVES, n)]
    def same(v, x):
        return v

    def negated(v, x):
        return (1 - v) | x

    variants = [("miter.kyv", (0, 1), same), ("miter_fed.kyv", (0,), same),
                ("miter_negated.kyv", (0, 1), negated)]
    failures = 0
    for (kyv, inputs, between), bits in itertools.product(variants,
                                                          itertools.product((0, 1), repeat=4)):
        table = dict(zip(itertools.product((0, 1), repeat=2), bits))
        work = tempfile.mkdtemp(prefix="tesk-miter-agree-")
        try:
            shutil.copy(os.path.join(HERE, kyv), os.path.join(work, "miter.kyv"))
            os.mkdir(os.path.join(work, "impl"))
            with open(os.path.join(work, "impl", "leaf.smv"), "w") as f:
                f.write(implementation(table))
            with open(os.path.join(work, "leaf.map"), "w") as f:
                f.write("Relay impl/leaf.smv\n")
            run = tesk_run(tesk, work, "".join(
                "_tesk_generate_miter %s-i miter.kyv -m leaf.map -o %s.kyv\nreset\n"
                "go_tesk -i %s.kyv\n"
                "tesk_print_system_implementation -m leaf_%s.txt -o sys_%s.smv\nreset\n" %
                (flag, kind, kind, kind, kind) for flag, kind in (("", "con"),
                                                                   ("-a mod_abs ", "abs"))))
            if run.returncode != 0 or "rror" in run.stderr or not all(
                    os.path.exists(os.path.join(work, "sys_%s.smv" % k)) for k in ("con", "abs")):
                print("%s f=%s: the miters did not read back\n%s%s" %
                      (kyv, bits, run.stdout, run.stderr))
                failures += 1
                continue
            verdicts = {}
            for kind in ("con", "abs"):
                with open(os.path.join(work, "faults_def_%s.xml" % kind)) as f:
                    faults = faults_of(f.read())
                if len(faults) != len(LEAVES):
                    print("%s f=%s: %s fault list %s" % (kyv, bits, kind, faults))
                    failures += 1
                    break
                # The fault names are listed in the order of the leaves.
                specs = "".join(
                    "INVARSPEC (%s) -> y\n" % " & ".join(
                        ["TRUE"] + ["!%s" % h for h, leaf in zip(faults, LEAVES)
                                    if leaf not in s]) for s in subsets)
                with open(os.path.join(work, "sys_%s.smv" % kind)) as f:
                    model = f.read()
                model = model.replace("MODULE main\n", "MODULE main\n" + specs, 1)
                probe = os.path.join(work, "probe_%s.smv" % kind)
                with open(probe, "w") as f:
                    f.write(model)
                out = served.run([corebatch, probe], work).stdout
                # The checker need not answer in the order asked: each
                # answer names the faults it turns off.
                found = {}
                for line in out.splitlines():
                    if not line.startswith("-- invariant"):
                        continue
                    off = set(re.findall(r"!([\w.]+)", line))
                    on = frozenset(leaf for h, leaf in zip(faults, LEAVES) if h not in off)
                    found[on] = line.endswith("is true")
                if set(found) != {frozenset(s) for s in subsets}:
                    print("%s f=%s: %s: no verdicts\n%s" % (kyv, bits, kind, out))
                    failures += 1
                    break
                verdicts[kind] = [found[frozenset(s)] for s in subsets]
            if len(verdicts) != 2:
                continue
            for s, con, ab in zip(subsets, verdicts["con"], verdicts["abs"]):
                want = (concrete_holds(table, s, inputs, between), abstract_holds(table, s))
                if (con, ab) != want or (ab and not con):
                    print("%s f=%s faults %s: concrete %s abstract %s, expected %s" %
                          (kyv, bits, sorted(s), con, ab, want))
                    failures += 1
        finally:
            shutil.rmtree(work)
    print("%d miters, %d failures" % (16 * len(variants), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
