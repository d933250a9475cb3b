"""One golden case of the core's batch driver, run and compared.

    corebatch_case.py COREBATCH CASE.args

A case is <name>.args (the command line, model files beside it) with the
expected <name>.out, <name>.err, <name>.status and, when the run writes a
file (the last argument after "-o", "-ofm" or "-obm" names it), <name>.file.
The run happens in a scratch copy of the case's directory. UPDATE=1
rewrites the expected files instead of comparing. run-corebatch-served.py
compares its served runs with the same functions.
"""

import difflib
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile


def filtered_err(text):
    # The evaluation cache's verbose lines name the cache by its address,
    # which moves with every allocation elsewhere: compare them without it.
    return re.sub(r"^( *BddEncCache )[0-9a-f]+:", r"\1ADDR:", text, flags=re.M)


def filtered_out(text):
    # The verbose runs' usage statistics (times, memory, page faults) differ
    # from run to run: their block is left out of the comparison.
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
    with open(path, newline="", errors="surrogateescape") as f:
        return f.read()


def case_args(base):
    with open(base + ".args") as f:
        return f.readline().split()


def written_file(args):
    """The file the run writes, or None."""
    written = [args[i + 1] for i in range(len(args) - 1) if args[i] in ("-o", "-ofm", "-obm")]
    return written[-1] if written else None


def scratch_copy(case_dir, parent=None):
    scratch = tempfile.mkdtemp(dir=parent)
    for model in glob.glob(os.path.join(case_dir, "*.smv")):
        shutil.copy(model, scratch)
    return scratch


def got_files(args, scratch, stdout, stderr, status):
    """What a run gave, as the expected files hold it."""
    got = {".out": filtered_out(stdout), ".err": filtered_err(stderr), ".status": "%d\n" % status}
    written = written_file(args)
    if written and os.path.exists(os.path.join(scratch, written)):
        got[".file"] = read(os.path.join(scratch, written))
    return got


def mismatches(base, got):
    """The differences from the expected files, as messages (unified diffs)."""
    name = os.path.basename(base)
    wrong = []
    for ext in (".out", ".err", ".status", ".file"):
        if ext == ".file" and not os.path.exists(base + ext):
            continue
        if ext not in got:
            wrong.append("%s: the run wrote no file" % name)
            continue
        expected = read(base + ext)
        if got[ext] != expected:
            diff = difflib.unified_diff(expected.splitlines(keepends=True),
                                        got[ext].splitlines(keepends=True),
                                        base + ext, "got" + ext)
            wrong.append("%s: %s differs\n%s" % (name, ext, "".join(diff)))
    return wrong


def update(base, got):
    for ext, text in got.items():
        with open(base + ext, "w", newline="", errors="surrogateescape") as f:
            f.write(text)


def main():
    driver, case = os.path.abspath(sys.argv[1]), os.path.realpath(sys.argv[2])
    base = case[:-len(".args")]
    args = case_args(base)
    scratch = scratch_copy(os.path.dirname(case))
    try:
        run = subprocess.run([driver] + args, cwd=scratch, capture_output=True)
        # A run ended by a signal has the status a shell would give it.
        status = run.returncode if run.returncode >= 0 else 128 - run.returncode
        got = got_files(args, scratch, run.stdout.decode(errors="surrogateescape"),
                        run.stderr.decode(errors="surrogateescape"), status)
    finally:
        shutil.rmtree(scratch)
    if os.environ.get("UPDATE") == "1":
        update(base, got)
        return 0
    wrong = mismatches(base, got)
    for message in wrong:
        print(message)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
