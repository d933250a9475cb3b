#!/usr/bin/env python3
"""The tightening command notes on the contract tool's log, at verbose level
3, that it reuses the specification already built: the first run reads and
compiles it (no note), the second reuses it (one note); below level 3 there
is no note.

  run-built-log.py TESK
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
NOTE = "tesk already built\n"


def notes(tesk, level):
    work = tempfile.mkdtemp(prefix="built-log.")
    try:
        shutil.copy(os.path.join(HERE, "relay.kyv"), work)
        with open(os.path.join(work, "run.cmd"), "w") as f:
            f.write("set verbose_level %d\n"
                    "tesk_tighten_contract_refinement -i relay.kyv -C c\n"
                    "tesk_tighten_contract_refinement -C c\n"
                    "quit\n" % level)
        subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "run.cmd"],
                       cwd=work, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with open(os.path.join(work, "tesk.log")) as f:
            return f.read().count(NOTE)
    finally:
        shutil.rmtree(work)


def main():
    tesk = os.path.abspath(sys.argv[1])
    failures = []
    for level, wanted in [(2, 0), (3, 1)]:
        got = notes(tesk, level)
        if got != wanted:
            failures.append(f"level {level}: {got} notes, wanted {wanted}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
