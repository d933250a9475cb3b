#!/usr/bin/env python3
"""Every contract check that can show a counterexample, with every engine
its time domain accepts, honours "counter_examples": with the option on the
failed checks print their trace, name it in the verdict line and write it
into the XML result; with it off none of that happens, no trace is kept,
and the verdicts are the same. Off, a check must not take an older check's
trace for its own either. A refinement counterexample shows the values of
defines exactly when "traces_show_defines" is on, in every time domain.

The verdicts are known by construction (failing.kyv, even.kyv).

  run-trace-settings.py TESK
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
INPUTS = ["failing.kyv", "even.kyv", "stuck.smv", "stuck.zemo", "stuck_timed.smv"]

DOMAINS = {
    "discrete": (["-tesk-discrete-time"], ["auto", "bdd", "bmc", "ic3"], "stuck.smv"),
    "hybrid": ([], ["auto", "bdd", "bmc", "ic3"], "stuck.zemo"),
    # kzeno stands for ic3 in timed time.
    "timed": (["-tesk-timed"], ["auto", "bmc", "ic3", "kzeno"], "stuck_timed.smv"),
}

REFINEMENT = ['implementation of "c"... [NOT OK]', 'environment of "l.k"... [OK]']
VALIDATION = ["Possibility poss: OK", "Entailment bad: NOT OK"]
IMPLEMENTATION = ["Checking implementation of contract Leaf.k ... [NOT OK]"]
PARAMETRIC = ['implementation of "pass"... [NOT OK]',
              "[NOT OK with the following assumption 'n = 1']"]
CONSISTENT = ["Success: all the contracts are consistent"]

# The marks of a trace in the text and in the XML result.
TRACE_TEXT = re.compile(r"Trace Description|Trace Type|as demonstrated")
TRACE_NAMED = re.compile(r", and trace \d+ is a (ctx|witness)")
TRACE_XML = re.compile(r"<Trace\b|<counter-example\b")


def checks(domain, xml):
    """(label, command, expected verdict lines, prints a trace, keeps one:
    "on" with the option on, "always" or "never") of one run."""
    _, engines, impl = DOMAINS[domain]
    rows = []

    def add(label, command, verdicts, shown=True, kept="on"):
        rows.append((label, command + (" -f xml -o %s.xml" % label if xml else ""), verdicts,
                     shown, kept))

    for e in engines:
        add("refinement-" + e, "tesk_check_refinement -i failing.kyv -a " + e, REFINEMENT)
        add("validation-" + e, "tesk_check_validation_prop -i failing.kyv -a " + e, VALIDATION)
        # No BDDs over hybrid implementations. A timed implementation's
        # trace stays in the environment it was built in.
        if not (domain == "hybrid" and e == "bdd"):
            add("implementation-" + e,
                "tesk_check_implementation -i failing.kyv -I %s -c Leaf -a %s" % (impl, e),
                IMPLEMENTATION, kept="never" if domain == "timed" else "on")
        # Parametric architectures are discrete only. Their counterexamples
        # are never shown; the failing parameter values are read off them.
        if domain == "discrete" and e != "bdd" and not xml:
            add("parametric-" + e, "tesk_check_param_refinement -i even.kyv -k 4 -a " + e,
                PARAMETRIC, shown=False, kept="always")
    if not xml:
        # Witnesses are never shown, but kept.
        add("consistency", "tesk_check_consistency -i failing.kyv", CONSISTENT, shown=False)
    return rows


# With the option off, checks after one that kept traces (the option was on
# for it) must name none of them.
STALE = """set counter_examples 1
tesk_check_validation_prop -i failing.kyv -a bmc
set counter_examples 0
tesk_check_refinement -a {engine}
tesk_check_consistency
tesk_show_property
"""
STALE_EXPECTED = [
    ('implementation of "c"... [NOT OK]\n', "the failed obligation names no trace"),
    (re.compile(r"ASSUMPTION PROP .* OK +N/A .* system\.c\.ASSUMPTION"),
     "the consistent assumption has no witness"),
    (re.compile(r"PROOF OBLIG PROP .* NOT OK +N/A .* system\.c_imp"),
     "the failed obligation has no counterexample"),
]


def run(tesk, domain, script):
    work = tempfile.mkdtemp()
    try:
        for name in INPUTS:
            shutil.copy(os.path.join(HERE, name), work)
        with open(os.path.join(work, "c.cmd"), "w") as f:
            f.write(script)
        p = subprocess.run([tesk, "-quiet"] + DOMAINS[domain][0] + ["-source", "c.cmd"],
                           cwd=work, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                           env=dict(os.environ, HOME=work, TESK_LIBRARY_PATH=work))
        xml = {}
        for name in os.listdir(work):
            if name.endswith(".xml"):
                with open(os.path.join(work, name)) as f:
                    xml[name[:-4]] = f.read()
        return p.returncode, p.stdout, p.stderr, xml
    finally:
        shutil.rmtree(work)


def session(tesk, domain, on, xml):
    """One tesk run of every check of the domain; the problems found."""
    rows = checks(domain, xml)
    script = ""
    for label, command, _, _, _ in rows:
        # The last trace kept, if any, goes to its own part.
        script += ("set counter_examples %d\necho @@ %s\n%s\necho @@ %s-kept\n"
                   "tesk_show_traces\nreset\n" % (on, label, command, label))
    if not on and not xml:
        script += "echo @@ stale\n" + STALE.format(engine=DOMAINS[domain][1][-1])
    code, out, err, documents = run(tesk, domain, script + "quit\n")
    name = "%s, counter_examples %d%s" % (domain, on, ", xml" if xml else "")
    if code != 0:
        return ["%s: exit status %d\n%s" % (name, code, err[-2000:])]
    parts = dict(re.findall(r"^@@ (\S+) *\n(.*?)(?=^@@ |\Z)", out, re.S | re.M))
    found = []
    for label, command, verdicts, shown, kept in rows:
        text = parts.get(label)
        where = "%s: %s" % (name, command)
        if text is None:
            found.append(where + ": did not run")
            continue
        # A trace printed during a check stands between its header and
        # its bracketed verdict.
        plain = TRACE_NAMED.sub("", re.sub(r"\.\.\. +\n.*?\n *(?=\[)", "... ", text, flags=re.S))
        for v in verdicts:
            if v not in plain:
                found.append(where + ": no verdict " + v)
        printed = bool(TRACE_TEXT.search(text))
        if printed != (on and shown):
            found.append(where + (": prints a trace" if printed else ": prints no trace"))
        named = bool(TRACE_NAMED.search(text))
        if named != (on and shown and not label.startswith("implementation")):
            found.append(where + (": names a trace" if named else ": names no trace"))
        has = bool(TRACE_TEXT.search(parts.get(label + "-kept", "")))
        if has != (kept == "always" or (on and kept == "on")):
            found.append(where + (": keeps a trace" if has else ": keeps no trace"))
        if xml:
            written = bool(TRACE_XML.search(documents.get(label, "")))
            if written != on:
                found.append(where + (": writes a trace" if written else ": writes no trace"))
    stale = parts.get("stale")
    if stale is not None:
        for expected, what in STALE_EXPECTED:
            hit = expected in stale if isinstance(expected, str) else expected.search(stale)
            if not hit:
                found.append("%s, after a check that kept traces: %s" % (name, what))
    return found


# The system output p is connected to the leaf's output: a define of the
# checked model, whose values a refinement counterexample shows exactly
# when "traces_show_defines" is on, in text and in XML.
DEFINE_TEXT = "system_inst.p = "
DEFINE_XML = 'variable="system_inst.p"'


def defines(tesk, domain):
    script = ""
    for e in DOMAINS[domain][1]:
        for on in (1, 0):
            label = "%s-%d" % (e, on)
            script += ("set traces_show_defines %d\necho @@ %s\n"
                       "tesk_check_refinement -i failing.kyv -a %s\nreset\n"
                       "tesk_check_refinement -i failing.kyv -a %s -f xml -o %s.xml\nreset\n"
                       % (on, label, e, e, label))
    code, out, err, documents = run(tesk, domain, script + "quit\n")
    if code != 0:
        return ["%s, traces_show_defines: exit status %d\n%s" % (domain, code, err[-2000:])]
    parts = dict(re.findall(r"^@@ (\S+) *\n(.*?)(?=^@@ |\Z)", out, re.S | re.M))
    found = []
    for e in DOMAINS[domain][1]:
        for on in (1, 0):
            label = "%s-%d" % (e, on)
            where = "%s, -a %s, traces_show_defines %d" % (domain, e, on)
            text, document = parts.get(label, ""), documents.get(label, "")
            if not TRACE_TEXT.search(text) or not TRACE_XML.search(document):
                found.append(where + ": no trace")
            elif (DEFINE_TEXT in text) != bool(on):
                found.append(where + (": prints the define" if not on else ": omits the define"))
            elif (DEFINE_XML in document) != bool(on):
                found.append(where + (": writes the define" if not on else ": omits the define"))
    return found


def main():
    tesk = os.path.abspath(sys.argv[1])
    runs = [(d, on, xml) for d in DOMAINS for on in (1, 0) for xml in (False, True)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        results = list(pool.map(lambda r: session(tesk, *r), runs))
        results += list(pool.map(lambda d: defines(tesk, d), DOMAINS))
        runs += list(DOMAINS)
    problems = [p for r in results for p in r]
    for p in problems:
        print(p)
    print("%d runs, %d problems" % (len(runs), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
