#!/usr/bin/env python3
"""A CPU-time budget ends a search undecided, not the process.

The first property of a 20-bit counter is violated only after a million
steps, so no SAT search can decide it within a budget of one second: it is
reported "unknown", and the driver goes on to the second property, a
tautology decided without any search.

usage: run-pslsat-budget.py PSLSAT
"""
import os
import subprocess
import sys
import tempfile

MODEL = (
    "MODULE main\nVAR c : unsigned word[20];\n"
    "ASSIGN init(c) := 0ud20_0; next(c) := c + 0ud20_1;\n"
    "PSLSPEC always c != 0ud20_1048575;\n"
    "PSLSPEC (always c = 0ud20_0) | !(always c = 0ud20_0);\n"
)
WANT = [
    "-- specification always (c != 0ud20_1048575) is unknown",
    "-- specification (always (c = 0ud20_0) | !always ((c = 0ud20_0))) is true",
]


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "m.smv")
        with open(path, "w") as fh:
            fh.write(MODEL)
        run = subprocess.run([sys.argv[1], "-s", "sat", "-t", "1", path], capture_output=True,
                             text=True, timeout=240)
    got = run.stdout.splitlines()
    if run.returncode != 0 or got != WANT:
        print("status %d, output:\n%s\n%s" % (run.returncode, run.stdout, run.stderr[-2000:]),
              file=sys.stderr)
        return 1
    print("undecided within the budget, the next property decided")
    return 0


if __name__ == "__main__":
    sys.exit(main())
