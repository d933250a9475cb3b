#!/usr/bin/env python3
"""Abstract miter modules against enumeration: for every Boolean function f
of a relay's input and its active fault (the 16 of them), the leaf
implementation outp = f(inp, hist_stuck & can_fail) is abstracted, and the
states of the abstract module, read by the core's batch checker, must be
exactly the (input agreement, output agreement, fault) triples that some
faulty copy (can_fail TRUE) and reference copy (can_fail FALSE, its fault
free) can show.

  run-miter-cases.py TESK COREBATCH
"""
import itertools
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "drivers"))
import served  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
B = ["FALSE", "TRUE"]


def implementation(table):
    f = "(inp ? (active ? %s : %s) : (active ? %s : %s))" % (
        B[table[(1, 1)]], B[table[(1, 0)]], B[table[(0, 1)]], B[table[(0, 0)]])
    return ("MODULE main\nVAR\n  inp : boolean;\n  outp : boolean;\nFROZENVAR\n"
            "  can_fail : boolean;\nVAR\n  __CIL___inst : __CIL__(inp, outp, can_fail);\n\n"
            "MODULE __CIL__(inp, outp, can_fail)\nVAR\n  hist_stuck : boolean;\n"
            "DEFINE\n  active := hist_stuck & can_fail;\nINVAR outp = %s;\n" % f)


def expected(table):
    """The triples (pred_in, pred_out, fault) of some pair of copies."""
    seen = set()
    for ref_in, fal_in, h in itertools.product((0, 1), repeat=3):
        ref_out = table[(ref_in, 0)]
        fal_out = table[(fal_in, h)]
        seen.add((int(ref_in == fal_in), int(ref_out == fal_out), h))
    return seen


def main():
    tesk, corebatch = sys.argv[1], sys.argv[2]
    failures = 0
    for bits in itertools.product((0, 1), repeat=4):
        table = dict(zip(itertools.product((0, 1), repeat=2), bits))
        work = tempfile.mkdtemp(prefix="tesk-miter-")
        try:
            shutil.copy(os.path.join(HERE, "miter.kyv"), work)
            os.mkdir(os.path.join(work, "impl"))
            with open(os.path.join(work, "impl", "leaf.smv"), "w") as f:
                f.write(implementation(table))
            with open(os.path.join(work, "leaf.map"), "w") as f:
                f.write("Relay impl/leaf.smv\n")
            with open(os.path.join(work, "m.cmd"), "w") as f:
                f.write("_tesk_generate_miter -a mod_abs -i miter.kyv -m leaf.map\nquit\n")
            run = subprocess.run([tesk, "-tesk-discrete-time", "-quiet", "-source", "m.cmd"],
                                 cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                                 text=True, timeout=300)
            abstract = os.path.join(work, "impl", "cache_modules", "astage_leaf.smv")
            if run.returncode != 0 or not os.path.exists(abstract):
                print("f=%s: no abstract module\n%s%s" % (bits, run.stdout, run.stderr))
                failures += 1
                continue
            triples = list(itertools.product((0, 1), repeat=3))
            with open(abstract) as f:
                model = f.read()
            # The questions go into main, before the abstract module.
            specs = "".join(
                "INVARSPEC !(inp = %s & __CIL___inst.pred_out_outp = %s & "
                "__CIL___inst.fal.__CIL___inst.hist_stuck = %s)\n" % (B[pi], B[po], B[h])
                for pi, po, h in triples)
            model = model.replace("\nMODULE __CIL__", "\n" + specs + "\nMODULE __CIL__", 1)
            probe = os.path.join(work, "probe.smv")
            with open(probe, "w") as f:
                f.write(model)
            # One process of corebatch serves every probe.
            out = served.run([corebatch, probe], work).stdout
            verdicts = [line for line in out.splitlines() if line.startswith("-- invariant")]
            if len(verdicts) != len(triples):
                print("f=%s: no verdicts\n%s" % (bits, out))
                failures += 1
                continue
            got = {t for t, v in zip(triples, verdicts) if v.endswith("is false")}
            if got != expected(table):
                print("f=%s: states %s, expected %s" % (bits, sorted(got),
                                                         sorted(expected(table))))
                failures += 1
        finally:
            shutil.rmtree(work)
    print("%d functions, %d failures" % (16, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
