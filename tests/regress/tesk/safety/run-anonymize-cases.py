#!/usr/bin/env python3
"""Anonymized contract models and implementations keep their verdicts:
every check of a specification, run again on its anonymized copy, gives
the same verdict on the same (renamed) obligation; no original name but
"system" is left in the copy nor in the implementations (whose file names
are not written either), every generated name is in the map and the
map is one to one; and properties of each anonymized implementation, with
their names mapped, get the batch checker's verdicts on the original.

  run-anonymize-cases.py TESK COREBATCH
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "drivers"))
import served  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# (specification, checks, map of leaf implementations or None)
CASES = [
    ("series.kyv", ["tesk_check_refinement"], "relays.map"),
    ("redundant.kyv", ["tesk_check_refinement"], None),
    ("pairs.kyv", ["tesk_check_refinement"], None),
    ("trace_inverter.kyv", ["tesk_check_refinement"], None),
    ("trace_wave.kyv", ["tesk_check_refinement", "tesk_check_validation_prop"], None),
    ("miter.kyv", ["tesk_check_refinement"], "miter_abs.map"),
    ("steps.kyv", ["tesk_check_refinement", "tesk_check_validation_prop"], None),
    # Contract formulas named inside validation assertions keep their part.
    ("anonymize_refs.kyv", ["tesk_check_validation_prop"], None),
    # The stutter ports of an asynchronous refinement are the checker's: not
    # written, not in the map.
    ("async.kyv", ["tesk_check_refinement"], None),
    # Ports of the user's named like the stutter variable are renamed.
    ("user_stutter.kyv", ["tesk_check_refinement"], None),
    # Assertions of interfaces and refinements, read by contracts and
    # validation properties.
    ("anonymize_assertions.kyv", ["tesk_check_refinement", "tesk_check_validation_prop"], None),
    # Enumeration values in the element type of an array port.
    ("enum_array.kyv", ["tesk_check_refinement", "tesk_check_validation_prop"], None),
]
# Properties of the implementations, over their flattened names.
PROPERTIES = {
    "relay.smv": ["INVARSPEC outp = inp", "INVARSPEC outp != inp", "LTLSPEC G (inp -> outp)"],
    "miter_impl/stuck.smv": [
        "INVARSPEC outp = inp", "INVARSPEC !can_fail -> outp = inp",
        "INVARSPEC (__CIL___inst.hist_stuck & can_fail) -> !outp",
        "LTLSPEC G F __CIL___inst.hist_stuck"],
}
IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_#$]*")


def tesk(binary, work, script):
    with open(os.path.join(work, "s.cmd"), "w") as f:
        f.write(script + "quit\n")
    return subprocess.run([binary, "-tesk-discrete-time", "-quiet", "-source", "s.cmd"],
                          cwd=work, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=600).stdout


def verdicts(out, rename):
    """The verdict lines, names mapped through rename."""
    lines = set()
    for line in out.splitlines():
        if re.search(r"\[(OK|NOT OK)|: (OK|NOT OK)", line):
            line = re.sub(r"trace \d+", "trace", line.strip())
            lines.add(IDENT.sub(lambda m: rename.get(m.group(0), m.group(0)), line))
    return lines


def batch(corebatch, work, model, specs):
    """The batch checker's verdict on each property, put into main."""
    found = []
    at = model.find("\nMODULE", model.find("MODULE main") + 1)
    for spec in specs:
        text = model + "\n" + spec + "\n" if at < 0 else \
            model[:at] + "\n" + spec + "\n" + model[at:]
        path = os.path.join(work, "probe.smv")
        with open(path, "w") as f:
            f.write(text)
        # One process of corebatch serves every probe.
        out = served.run([corebatch, path], work).stdout
        found += re.findall(r"^-- (?:specification|invariant) .* is (true|false)$", out, re.M)
    return found


def main():
    binary, corebatch = sys.argv[1], sys.argv[2]
    failures = 0
    for kyv, checks, impl_map in CASES:
        work = tempfile.mkdtemp(prefix="tesk-anon-")
        try:
            for entry in os.listdir(HERE):
                source = os.path.join(HERE, entry)
                if os.path.isdir(source):
                    shutil.copytree(source, os.path.join(work, entry))
                else:
                    shutil.copy(source, work)
            option = " -m %s" % impl_map if impl_map else ""
            tesk(binary, work, "tesk_write_anonymized_models -i %s -d map.csv%s\n" % (kyv, option))
            with open(os.path.join(work, "map.csv")) as f:
                pairs = [l.strip().split(":") for l in f if ":" in l and "ORIGINAL" not in l]
            forward = dict(pairs)
            back = {a: o for o, a in pairs}
            if len(back) != len(forward):
                print("%s: the map is not one to one: %s" % (kyv, pairs))
                failures += 1
            anonymous = kyv[:-4] + "_anonymous.kyv"
            with open(os.path.join(work, kyv)) as f:
                original_text = re.sub(r"--.*", "", f.read())
            with open(os.path.join(work, anonymous)) as f:
                anonymous_text = f.read()
            used = set(IDENT.findall(anonymous_text))
            leaked = {n for n in used if n in forward and n != "system" and n not in back}
            unnamed = {n for n in used if re.fullmatch(r"x\d+", n) and n not in back}
            stray = {o for o in forward if o not in set(IDENT.findall(original_text))
                     and not impl_map}
            if leaked or unnamed or stray:
                print("%s: leaked %s, unnamed %s, not in the original %s" % (kyv, leaked,
                                                                             unnamed, stray))
                failures += 1
            for check in checks:
                before = verdicts(tesk(binary, work, "%s -i %s\n" % (check, kyv)), {})
                after = verdicts(tesk(binary, work, "%s -i %s\n" % (check, anonymous)), back)
                if before != after or not before:
                    print("%s %s:\n  original   %s\n  anonymized %s" % (kyv, check,
                                                                     sorted(before),
                                                                     sorted(after)))
                    failures += 1
            if not impl_map:
                continue
            with open(os.path.join(work, impl_map)) as f:
                leaf, implementation = f.read().split()
            specs = PROPERTIES[implementation]
            with open(os.path.join(work, implementation)) as f:
                truth = batch(corebatch, work, f.read(), specs)
            with open(os.path.join(work, forward[leaf] + ".smv")) as f:
                model = f.read()
            # Nothing of the original is left: no name of it, nor the name
            # of its file, which is mostly named after what it models.
            source = os.path.splitext(os.path.basename(implementation))[0]
            words = set(IDENT.findall(model))
            left = {n for n in words if n in forward and n != "system"}
            if left or source in words:
                print("%s: the anonymized implementation keeps %s" %
                      (implementation, sorted(left | ({source} & words))))
                failures += 1
            renamed = [IDENT.sub(lambda m: forward.get(m.group(0), m.group(0))
                                 if m.group(0) not in ("INVARSPEC", "LTLSPEC", "G", "F")
                                 else m.group(0), s) for s in specs]
            got = batch(corebatch, work, model, renamed)
            if len(truth) != len(specs) or got != truth:
                print("%s: original %s, anonymized %s (%s)" % (implementation, truth, got,
                                                               renamed))
                failures += 1
        finally:
            shutil.rmtree(work)
    print("%d specifications, %d failures" % (len(CASES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
