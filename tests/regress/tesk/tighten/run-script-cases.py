#!/usr/bin/env python3
"""The generated tightening scripts run through, each in a tesk of its own,
and leave the tightened specification they check: its refinements then
have the verdicts the tightening must give.

Tightening keeps the refinement it tightens, and with -s those of the
contracts sharing a subcontract: they hold on the tightened specification.
With nothing to tighten (constants.kyv) the specification as it stands is
the one checked.
Without -s, top-down, the relay's guarantee of shared.kyv is weakened to
the one direction that c needs (inp -> outp), so d (y -> x), which held
before, no longer does: the file is the tightened one, not a copy.

  run-script-cases.py TESK
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# (specification, generator flags, script, {contract: refinement holds})
CASES = [
    ("relay.kyv", "", "top_down_c_at_system", {"c": True}),
    ("relay.kyv", "", "bottom_up_c_at_system", {"c": True}),
    ("shared.kyv", "", "top_down_c_at_system", {"c": True, "d": False}),
    ("shared.kyv", " -s", "top_down_c_at_system", {"c": True, "d": True}),
    ("shared.kyv", " -s", "bottom_up_c_at_system", {"c": True, "d": True}),
    ("shared.kyv", " -s", "top_down_d_at_system", {"c": True, "d": True}),
    ("constants.kyv", "", "top_down_c_at_system", {"c": True}),
    ("constants.kyv", "", "bottom_up_c_at_system", {"c": True}),
]


def tesk_run(tesk, work, script):
    with open(os.path.join(work, "run.cmd"), "w") as f:
        f.write(script)
    return subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "run.cmd"], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)


def main():
    tesk = sys.argv[1]
    failures = 0
    for kyv, flags, script, verdicts in CASES:
        label = "%s%s %s" % (kyv, flags, script)
        work = tempfile.mkdtemp(prefix="tesk-tighten-script-")
        try:
            shutil.copy(os.path.join(HERE, kyv), work)
            run = tesk_run(tesk, work, "_tesk_generate_tighten_script -i %s%s\nquit\n" % (kyv, flags))
            cmd = "test_%s_%s.cmd" % (kyv, script)
            if run.returncode != 0 or not os.path.exists(os.path.join(work, cmd)):
                print("%s: no script\n%s%s" % (label, run.stdout, run.stderr))
                failures += 1
                continue
            # The script ends with quit; on a failure it quits with status 1.
            run = tesk_run(tesk, work, "source %s\n" % cmd)
            tightened = "%s_%s_T1.kyv" % (kyv, script)
            if (run.returncode != 0 or "There are not validation properties" not in run.stdout or
                    not os.path.exists(os.path.join(work, tightened))):
                print("%s: the script did not run through (status %d)\n%s%s" %
                      (label, run.returncode, run.stdout, run.stderr))
                failures += 1
                continue
            for contract, holds in sorted(verdicts.items()):
                run = tesk_run(tesk, work, "tesk_check_refinement -C %s -i %s -a ic3\nquit\n" %
                               (contract, tightened))
                ok = "Summary: everything is OK." in run.stdout
                failed = "Summary: some checks failed." in run.stdout
                if run.returncode != 0 or ok == failed or ok != holds:
                    print("%s: %s on %s: expected %s\n%s%s" %
                          (label, contract, tightened, "OK" if holds else "NOT OK", run.stdout,
                           run.stderr))
                    failures += 1
        finally:
            shutil.rmtree(work)
    print("%d cases, %d failures" % (len(CASES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
