"""Runs tesk on a one-command script, for the benchmarks beside this file."""
import os
import resource
import subprocess
import sys


def run_command(tesk, work, command, wrapper=(), discrete=True):
    """Runs COMMAND then quit in WORK, under the WRAPPER command when one is
    given, in discrete time unless DISCRETE is false (then in tesk's default,
    hybrid time); returns the finished run and its CPU seconds."""
    with open(os.path.join(work, "run.cmd"), "w") as f:
        f.write(f"{command}\nquit\n")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    domain = ["-tesk-discrete-time"] if discrete else []
    run = subprocess.run([*wrapper, tesk, "-quiet", *domain, "-source", "run.cmd"], cwd=work,
                         capture_output=True, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    seconds = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return run, seconds


def usage_status(usage, doc, least):
    """For scripts read by position: 0 after printing the usage and doc on
    -h or --help, 2 after printing the usage when fewer than least
    arguments are given, None when the script should go on."""
    if len(sys.argv) > 1 and sys.argv[1] in ("-h", "--help"):
        print(usage + "\n" + doc)
        return 0
    if len(sys.argv) < least + 1:
        print(usage, file=sys.stderr)
        return 2
    return None
