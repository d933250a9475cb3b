#!/usr/bin/env python3
"""The timed verdicts against two independent ones.

For every timed model of tests/data/timedsmv (refusals and type errors aside) the untimed
model the driver writes (-w) is read back by the SMV reader and checked by
the SMT BMC driver with the same bound: every invariant must be falsified by
both or by neither. LTL properties hold on the runs along which time
diverges, which a plain bounded search of the untimed model cannot tell from
Zeno ones; their bounded verdicts must be those of the unbounded timed check
(-a ic3). A model with a copy untimed by hand beside this script's
data (tests/data/timedsmv-diff/<name>_hand.smv) must also agree with the
core's BDD verdicts on that copy.

Where one of the driver's own cases (tests/data/timedsmv/<name>_ic3) runs
the very command of the unbounded check, its expected output stands for that
run: the case holds the driver to it byte for byte, and the check is the
costliest run here.

usage: run-timed-diff.py TIMEDSMV SMTCHECK COREBATCH SOURCE_DIR
"""
import pathlib
import re
import subprocess
import sys
import tempfile

BOUND = 10


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=600).stdout


def verdicts(output, pattern):
    """Per property, in order of first mention: falsified or not."""
    order, false = [], set()
    for line in output.splitlines():
        m = re.match(pattern, line)
        if not m:
            continue
        prop = m.group("prop")
        if prop not in order:
            order.append(prop)
        if m.group("false"):
            false.add(prop)
    return [p in false for p in order]


TIMED = r"^-- (?:no counterexample found for )?{kind} (?P<prop>.*?)(?P<false> is false)?(?: is true| up to \d+)?$"
TIMED_INVAR = TIMED.format(kind="invariant")
TIMED_LTL = TIMED.format(kind="specification")
BDD = r"^-- (?:invariant|specification) (?P<prop>.*?) is (?:(?P<false>false)|true)$"


def ic3_output(timedsmv, model, tmp):
    """The output of the unbounded timed check (-a ic3) of the model."""
    case = model.with_name(model.stem + "_ic3.args")
    expected = case.with_suffix(".out")
    status = case.with_suffix(".status")
    if (case.exists() and case.read_text().splitlines() == ["-a", "ic3", model.name]
            and expected.exists() and status.exists() and status.read_text().strip() == "0"):
        return expected.read_text()
    return run([timedsmv, "-a", "ic3", str(model)], tmp)


def split_properties(text):
    """The untimed model once per property, each copy keeping one of them
    (a property is its keyword line and the expression line after it)."""
    lines = text.splitlines(keepends=True)
    specs = [i for i, line in enumerate(lines) if line.strip() in ("INVARSPEC", "LTLSPEC")]
    copies = []
    for keep in specs:
        dropped = {j for i in specs if i != keep for j in (i, i + 1)}
        copies.append("".join(line for j, line in enumerate(lines) if j not in dropped))
    return copies


def main():
    timedsmv, smtcheck, corebatch = (str(pathlib.Path(a).resolve()) for a in sys.argv[1:4])
    data = pathlib.Path(sys.argv[4]).resolve() / "tests" / "data"
    failures = 0
    models = sorted(p for p in (data / "timedsmv").glob("*.smv") if not p.name.startswith(("refuse", "type_")))
    for model in models:
        with tempfile.TemporaryDirectory() as tmp:
            timed = run([timedsmv, "-k", str(BOUND), "-w", "untimed.smv", str(model)], tmp)
            # The driver reports the invariants first.
            mine = verdicts(timed, TIMED_INVAR) + verdicts(timed, TIMED_LTL)
            theirs = []
            for copy in split_properties((pathlib.Path(tmp) / "untimed.smv").read_text()):
                if "\nINVARSPEC" not in copy:
                    continue
                (pathlib.Path(tmp) / "one.smv").write_text(copy)
                out = run([smtcheck, "-a", "falsif-inc", "-k", str(BOUND), "one.smv"], tmp)
                theirs.append(bool(re.search(r"is false", out)))
            theirs += verdicts(ic3_output(timedsmv, model, tmp), TIMED_LTL)
            if "-v" in sys.argv[5:]:
                print(model.name, mine, theirs)
            if mine != theirs or not mine:
                print(f"{model.name}: timed {mine}, untimed model by SMT BMC and LTL by IC3 {theirs}")
                failures += 1
            hand = data / "timedsmv-diff" / (model.stem + "_hand.smv")
            if hand.exists():
                bdd = verdicts(run([corebatch, str(hand)], tmp), BDD)
                if mine != bdd:
                    print(f"{model.name}: timed {mine}, hand-untimed copy by BDD {bdd}")
                    failures += 1
    print(f"{len(models)} models, {failures} disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
