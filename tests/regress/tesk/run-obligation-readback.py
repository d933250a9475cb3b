#!/usr/bin/env python3
"""The proof obligations written by tesk_print_proof_obligations ask what
tesk_check_refinement asks: each written model is read back by another
reader (the core's batch checker in discrete time, the timed-model driver
in timed time) with its property negated, which holds exactly when the
obligation is unsatisfiable, that is when the check passes. Every verdict
of the table is known by construction (see the comments of the models), and
the check and the written model must both give it.

  run-obligation-readback.py TESK COREBATCH TIMEDSMV
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# (model under this directory, time domain, commands run before each
# command, {written file (model name, component, contract, kind): verdict})
CASES = [
    # The urgent stutter events of a timed asynchronous composition.
    ("timed/proof_obligations_async.kyv", "timed", [],
     {"system_bounded_i": "OK", "system_tight_i": "NOT OK"}),
    # Without fairness a pulse may stutter for ever; with it, "live" holds,
    # and the written obligation must carry the fairness the check assumes.
    ("refinement/async_pulse.kyv", "discrete", [],
     {"system_live_i": "NOT OK", "system_every_i": "NOT OK"}),
    ("refinement/async_pulse.kyv", "discrete", ["set tesk_async_fairness 1"],
     {"system_live_i": "OK", "system_every_i": "NOT OK"}),
    ("timed/event_pulse.kyv", "timed", ["set tesk_async_fairness 1"], {"system_live_i": "OK"}),
]

FLAGS = {"discrete": "-tesk-discrete-time", "timed": "-tesk-timed"}


def run_tesk(tesk, work, domain, commands):
    script = os.path.join(work, "s.cmd")
    with open(script, "w") as f:
        f.write("\n".join(commands + ["quit"]) + "\n")
    r = subprocess.run([tesk, FLAGS[domain], "-quiet", "-source", script], cwd=work,
                       stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
    return r.stdout + r.stderr


def check_verdicts(out):
    """Verdicts of the implementation obligations, by component and contract."""
    result = {}
    component = None
    for line in out.splitlines():
        m = re.search(r"Checking refinement of component: (\S+)", line)
        if m:
            component = m.group(1)
        m = re.search(r'correct implementation of "(\S+)"\.\.\. \[(.*)\]', line)
        if m:
            result["%s_%s_i" % (component, m.group(1))] = m.group(2)
    return result


def readback_verdict(corebatch, timedsmv, work, domain, path):
    with open(path) as f:
        text = f.read()
    at = text.index("LTLSPEC\n")
    body = text[at + len("LTLSPEC\n"):].strip().rstrip(";")
    negated = os.path.join(work, "negated.smv")
    with open(negated, "w") as f:
        f.write(text[:at] + "LTLSPEC\n !(" + body + ");\n")
    if domain == "timed":
        command = [timedsmv, "-a", "ic3", negated]
    else:
        command = [corebatch, "-dcx", negated]
    r = subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                       text=True, timeout=600)
    out = r.stdout + r.stderr
    if re.search(r"^-- specification .* is true$", out, re.M):
        return "OK"
    if re.search(r"^-- specification .* is false$", out, re.M):
        return "NOT OK"
    return "unread: " + out[-400:]


def main():
    tesk, corebatch, timedsmv = sys.argv[1:4]
    failures = 0
    for model, domain, before, expected in CASES:
        work = tempfile.mkdtemp(prefix="readback.")
        try:
            name = os.path.basename(model)
            shutil.copy(os.path.join(HERE, model), work)
            checked = check_verdicts(
                run_tesk(tesk, work, domain,
                         ["set counter_examples 0", "set bmc_length 30"] + before +
                         ["tesk_check_refinement -i " + name]))
            out = run_tesk(tesk, work, domain, before + ["tesk_print_proof_obligations -i " + name])
            for key, verdict in sorted(expected.items()):
                what = "%s %s %s %s" % (model, domain, before, key)
                if checked.get(key) != verdict:
                    print("FAIL %s: the check says %s, expected %s" % (what, checked.get(key),
                                                                       verdict))
                    failures += 1
                path = os.path.join(work, "%s_%s.smv" % (name, key))
                if not os.path.exists(path):
                    print("FAIL %s: no file written\n%s" % (what, out))
                    failures += 1
                    continue
                got = readback_verdict(corebatch, timedsmv, work, domain, path)
                if got != verdict:
                    print("FAIL %s: the written obligation says %s, expected %s" % (what, got,
                                                                                    verdict))
                    failures += 1
            written = sorted(os.path.basename(p)[len(name) + 1:-len(".smv")]
                             for p in glob.glob(os.path.join(work, name + "_*.smv")))
            if written != sorted(expected):
                print("FAIL %s %s: written %s, expected %s" % (model, domain, written,
                                                               sorted(expected)))
                failures += 1
        finally:
            shutil.rmtree(work)
    print("%d cases, %d failures" % (len(CASES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
