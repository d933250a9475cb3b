#!/usr/bin/env python3
"""Unsat assumptions and unsat cores of every check of an incremental script,
checked by z3.

    check-assuming-cores.py DRIVER SCRIPT [DRIVER-OPTION]...

DRIVER is the built smtlib-run. Every assertion of SCRIPT (one of diff-z3's
scripts under assume.py, say) is named; the driver answers the script with
--check-models, and again with (get-unsat-assumptions) after every unsat
check-sat-assuming and (get-unsat-core) after every unsat check. z3 (under
logic ALL, for constant arrays) must answer every check the driver does,
and must find unsat both the assertions in scope with the returned
assumptions alone and the core's assertions with all of the check's
assumptions (the core names assertions only). Prints one line per fault
and a summary; exits 1 on any. The bit-vector scripts need
-o theory.bv.eager=false: the eager engine gives no proofs.
"""
import importlib.util
import os
import re
import subprocess
import sys
here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("m", os.path.join(here, "z3-check-models.py"))
m = importlib.util.module_from_spec(spec); spec.loader.exec_module(m)
sexprs, items, head = m.sexprs, m.items, m.head
driver, path, opts = sys.argv[1], sys.argv[2], sys.argv[3:]
cmds = sexprs(open(path).read())
cmds = [c for c in cmds if head(c) not in ("get-model", "get-value", "get-unsat-core", "get-unsat-assumptions", "set-option", "exit")]
named = []
k = 0
for i, c in enumerate(cmds):
    if head(c) == "assert":
        body = c[len("(assert"):-1].strip()
        if not body.startswith("(! "):
            cmds[i] = f"(assert (! {body} :named ac{k}))"
            named.append(f"ac{k}")
            k += 1
pre = ["(set-option :produce-unsat-assumptions true)", "(set-option :produce-unsat-cores true)"]
checks = [i for i, c in enumerate(cmds) if head(c) in ("check-sat", "check-sat-assuming")]
def allz3(text):
    # z3 reads constant arrays under logic ALL only.
    return re.sub(r"\(set-logic [^)]*\)", "(set-logic ALL)", text) if text else text
def run(text, prog):
    if prog[0] == "z3":
        text = allz3(text)
    try:
        r = subprocess.run(prog, input=text, capture_output=True, text=True, timeout=60)
        return r.stdout + (r.stderr if prog[0] != "z3" else ""), r.returncode
    except subprocess.TimeoutExpired:
        return "timeout", -1
def drv(text):
    # Beside the script: a failing input stays there to be looked at.
    open(path + ".in", "w").write(text)
    return run(None, ["timeout", "60", driver, *opts, "--check-models", path + ".in"])
out, rc = drv("\n".join(pre + cmds) + "\n")
answers = [x for x in items(out) if x in ("sat", "unsat", "unknown")]
z3out, _ = run("\n".join(cmds) + "\n", ["z3", "-T:60", "-in"])
z3ans = [x for x in items(z3out) if x in ("sat", "unsat", "unknown")]
faults = []
if rc != 0 or len(answers) != len(checks):
    faults.append(f"driver rc {rc}: {out[-300:]!r}")
for n, (a, b) in enumerate(zip(answers, z3ans)):
    if "unknown" not in (a, b) and a != b:
        faults.append(f"check {n}: ours {a} z3 {b}")
inst = []
for i, c in enumerate(cmds):
    inst.append(c)
    if i in checks:
        n = checks.index(i)
        if n < len(answers) and answers[n] == "unsat":
            if head(c) == "check-sat-assuming":
                inst.append("(get-unsat-assumptions)")
            inst.append("(get-unsat-core)")
out2, rc2 = drv("\n".join(pre + inst) + "\n")
its = items(out2)
if rc2 != 0:
    faults.append(f"second run rc {rc2}: {out2[-300:]!r}")
pos = 0
confirmed = 0
for n, i in enumerate(checks):
    if n >= len(answers) or pos >= len(its):
        break
    pos += 1  # answer
    if answers[n] != "unsat":
        continue
    c = cmds[i]
    assumed = items(c[len("(check-sat-assuming"):-1].strip()[1:-1]) if head(c) == "check-sat-assuming" else []
    unas = None
    if head(c) == "check-sat-assuming":
        unas = items(its[pos][1:-1]); pos += 1
    core = items(its[pos][1:-1]); pos += 1
    prefix = [x for x in cmds[:i] if head(x) not in ("check-sat", "check-sat-assuming")]
    strip = lambda t: re.sub(r"^\(! (.*) :named \S+\)$", r"\1", t, flags=re.S)
    queries = []
    if unas is not None:
        if len(unas) > len(assumed):
            faults.append(f"check {n}: more unsat assumptions than assumed: {unas}")
        queries.append(("assumptions", prefix + [f"(check-sat-assuming ({' '.join(unas)}))"]))
    cset = set(core)
    kept = []
    for x in prefix:
        if head(x) == "assert":
            mm = re.search(r":named (\S+)\)\)$", x)
            if mm and mm.group(1) not in cset:
                continue
        kept.append(x)
    queries.append(("core", kept + [f"(check-sat-assuming ({' '.join(strip(a) for a in assumed)}))"]))
    for kind, q in queries:
        zo, _ = run("\n".join(q) + "\n", ["z3", "-T:60", "-in"])
        v = zo.split()[-1:] if zo != "timeout" else ["timeout"]
        if v == ["unsat"]:
            confirmed += 1
        elif v == ["sat"]:
            faults.append(f"check {n}: {kind} not unsat: {unas if kind == 'assumptions' else core}")
        else:
            faults.append(f"check {n}: {kind} z3 unsure: {zo[-200:]!r}")
for f in faults:
    print(f"{path}: {f}")
print(f"{path}: checks {len(checks)} unsat {answers.count('unsat')} confirmed {confirmed} faults {len(faults)}")
sys.exit(1 if faults else 0)
