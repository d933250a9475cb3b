#!/usr/bin/env python3
"""The batch driver's golden cases, every one run by one served process.

    run-corebatch-served.py COREBATCH CASE_DIR

The harnesses serve corebatch's runs (tests/drivers/served.py), so a run
must not see what the runs before it in the process left behind. Each case
of CASE_DIR (<name>.args and its expected files, compared as
corebatch_case.py compares one) runs in a scratch copy of the directory,
all of them in name order in one process: each must give its expected
output, error, status and written file.
"""

import glob
import os
import shutil
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
sys.path.insert(0, here)
import served  # noqa: E402
import corebatch_case as case  # noqa: E402


def run_case(corebatch, case_dir, base, work):
    """The mismatches of one case's run, as messages."""
    args = case.case_args(base)
    scratch = case.scratch_copy(case_dir, work)
    result = served.run([corebatch] + args, scratch)
    got = case.got_files(args, scratch, result.stdout, result.stderr, result.returncode)
    shutil.rmtree(scratch)
    return case.mismatches(base, got)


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
