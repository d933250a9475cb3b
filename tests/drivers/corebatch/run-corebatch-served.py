#!/usr/bin/env python3
"""The batch driver's golden cases, every one run by one served process.

    run-corebatch-served.py COREBATCH CASE_DIR

The harnesses serve corebatch's runs (tests/drivers/served.py), so a run
must not see what the runs before it in the process left behind. Each case
of CASE_DIR (<name>.args and its expected files, as run-corebatch compares
them) runs in a scratch copy of the directory, all of them in name order
in one process: each must give its expected output, error, status and
written file.
"""

import glob
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import served  # noqa: E402


def filtered_err(text):
    # As run-corebatch: the evaluation cache's address moves from run to run.
    return re.sub(r"^( *BddEncCache )[0-9a-f]+:", r"\1ADDR:", text, flags=re.M)


def filtered_out(text):
    # As run-corebatch: the usage statistics block is left out.
    lines, skipping = [], False
    for line in text.splitlines(keepends=True):
        if line.rstrip("\n") == "Runtime Statistics":
            skipping = True
        if skipping and line.startswith("#####"):
            skipping = False
        if not skipping:
            lines.append(line)
    return "".join(lines)


def read(path):
    with open(path) as f:
        return f.read()


def run_case(corebatch, case_dir, base, work):
    """The mismatches of one case's run, as messages."""
    with open(base + ".args") as f:
        args = f.readline().split()
    scratch = tempfile.mkdtemp(dir=work)
    for model in glob.glob(os.path.join(case_dir, "*.smv")):
        shutil.copy(model, scratch)
    result = served.run([corebatch] + args, scratch)
    name = os.path.basename(base)
    wrong = []
    for what, got, expected in (("output", filtered_out(result.stdout), read(base + ".out")),
                                ("error", filtered_err(result.stderr), read(base + ".err")),
                                ("status", "%d\n" % result.returncode, read(base + ".status"))):
        if got != expected:
            wrong.append("%s: %s\n--- expected\n%s--- got\n%s" % (name, what, expected, got))
    if os.path.exists(base + ".file"):
        written = [args[i + 1] for i in range(len(args) - 1) if args[i] in ("-o", "-ofm", "-obm")]
        path = os.path.join(scratch, written[-1]) if written else None
        if path is None or not os.path.exists(path) or read(path) != read(base + ".file"):
            wrong.append("%s: the written file differs" % name)
    shutil.rmtree(scratch)
    return wrong


def main():
    corebatch, case_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    bases = sorted(p[:-len(".args")] for p in glob.glob(os.path.join(case_dir, "*.args")))
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for base in bases:
            failures += run_case(corebatch, case_dir, base, work)
    for failure in failures:
        print("FAIL:", failure)
    print("%d runs, %d failures" % (len(bases), len(failures)))
    return 1 if failures or not bases else 0


if __name__ == "__main__":
    sys.exit(main())
