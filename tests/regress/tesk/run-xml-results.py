#!/usr/bin/env python3
"""Result documents of the contract checks: each case runs a check with
"-f xml -o r.xml", validates the file against the shipped schema with
_tesk_validate_xml, and compares the document with the text the same run
printed: the verdicts in order, the components holding them and the
counterexamples' states. The expected verdicts are known by construction
(see each fixture).

  run-xml-results.py TESK SCHEMA
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# Two levels of composite components: the system over Cells, each Cell over
# an array of m Leafs with 1 <= m <= 2. Every Leaf guarantees always o, a
# Cell's o is its first Leaf's, the system's y the conjunction of Cells': all
# obligations hold for every m (the assumptions are TRUE).
PARAM_NESTED = """
COMPONENT system
  INTERFACE
    OUTPUT PORT y : boolean;
    CONTRACT k
      assume: TRUE;
      guarantee: always y;
  REFINEMENT
    SUB s : array (2) of Cell;
    SUB t : Cell;
    CONNECTION y := s[0].o & s[1].o & t.o;
    CONTRACT k REFINEDBY s[i].c for 0 <= i < 2, t.c;

COMPONENT Cell
  INTERFACE
    PARAMETER m : integer;
    PARAMETER ASSUMPTIONS m >= 1 & m <= 2;
    OUTPUT PORT o : boolean;
    CONTRACT c
      assume: TRUE;
      guarantee: always o;
  REFINEMENT
    SUB q : array (m) of Leaf;
    CONNECTION o := q[0].o;
    CONTRACT c REFINEDBY q[i].c for 0 <= i < m;

COMPONENT Leaf
  INTERFACE
    OUTPUT PORT o : boolean;
    CONTRACT c
      assume: TRUE;
      guarantee: always o;
"""

# The same two levels without parameters; the Mid's guarantee is too weak
# for the system's (o holds at the start only, y must always hold), so the
# system's implementation fails and everything else holds.
NESTED = """
COMPONENT system
  INTERFACE
    OUTPUT PORT y : boolean;
    CONTRACT k
      assume: TRUE;
      guarantee: always y;
  REFINEMENT
    SUB a : Mid;
    CONNECTION y := a.o;
    CONTRACT k REFINEDBY a.c;

COMPONENT Mid
  INTERFACE
    OUTPUT PORT o : boolean;
    CONTRACT c
      assume: TRUE;
      guarantee: o;
  REFINEMENT
    SUB l : Leaf;
    CONNECTION o := l.o;
    CONTRACT c REFINEDBY l.c;

COMPONENT Leaf
  INTERFACE
    OUTPUT PORT o : boolean;
    CONTRACT c
      assume: TRUE;
      guarantee: o;
"""

# An answer one below a non-negative request may be -1: the implementation
# fails, the subcontract's assumption holds.
INT_WEAK = """
COMPONENT system
  INTERFACE
    INPUT PORT x: integer;
    OUTPUT PORT y: integer;
    CONTRACT c
      assume: always x >= 0;
      guarantee: always y >= 0;
  REFINEMENT
    SUB a : Shift;
    CONNECTION a.i := x;
    CONNECTION y := a.o;
    CONTRACT c REFINEDBY a.k;
COMPONENT Shift
  INTERFACE
    INPUT PORT i: integer;
    OUTPUT PORT o: integer;
    CONTRACT k
      assume: always i >= 0;
      guarantee: always o >= i - 1;
"""

# Two timed relays, each answering within 2 time units, do not answer
# within 3 together: the system's implementation fails, the environments
# hold. The counterexample is a run whose time elapses decide the verdict:
# the document must carry them as the text does.
TIMED_RELAYS = """
COMPONENT system
  INTERFACE
    INPUT PORT x: boolean;
    OUTPUT PORT y: boolean;
    CONTRACT bounded
      assume: TRUE;
      guarantee: always (x -> F [0, 3] y);
  REFINEMENT
    SUB r1 : Relay;
    SUB r2 : Relay;
    CONNECTION r1.inp := x;
    CONNECTION r2.inp := r1.outp;
    CONNECTION y := r2.outp;
    CONTRACT bounded REFINEDBY r1.pass, r2.pass;
COMPONENT Relay
  INTERFACE
    INPUT PORT inp: boolean;
    OUTPUT PORT outp: boolean;
    CONTRACT pass
      assume: TRUE;
      guarantee: always (inp -> F [0, 2] outp);
"""

# A chain of n delays under "x -> F [0, m] y": the output follows the
# input n steps later, so the refinement fails for n > m only, that is for
# n = 2, m = 1 of the four configurations. Under an assignments bound of 2
# the candidates are the two first configurations, which refine, so the
# counterexample (n = 2, m = 1) refutes none of them: the check stops
# undecided, UNKNOWN with both regions FALSE, and its document must still
# be one the schema accepts.
PARAM_UNDECIDED = """
COMPONENT system
  INTERFACE
    PARAMETER n : integer;
    PARAMETER m : integer;
    PARAMETER ASSUMPTIONS n >= 1 & n <= 2 & m >= 1 & m <= 2;
    INPUT PORT x : boolean;
    OUTPUT PORT y : boolean;
    CONTRACT pass
      assume: TRUE;
      guarantee: always (x -> F [0, m] y);
  REFINEMENT
    SUB r : array (n) of Delay;
    CONNECTION r[0].inp := x;
    CONNECTION r[i].inp := r[i - 1].outp for 1 <= i < n;
    CONNECTION y := r[n - 1].outp;
    CONTRACT pass REFINEDBY r[i].delay for 0 <= i < n;

COMPONENT Delay
  INTERFACE
    INPUT PORT inp : boolean;
    OUTPUT PORT outp : boolean;
    CONTRACT delay
      assume: TRUE;
      guarantee: always (inp -> X outp);
"""

# (name, fixture, tesk arguments, commands, expected verdicts in order,
#  component types holding results in order)
CASES = [
    ("parametric nested", PARAM_NESTED, ["-tesk-discrete-time"],
     ["tesk_check_param_refinement -i m.kyv -f xml -o r.xml"],
     ["OK"] * 5, ["system", "Cell"]),
    ("parametric nested written again", PARAM_NESTED, ["-tesk-discrete-time"],
     ["tesk_check_param_refinement -i m.kyv -f xml -o first.xml",
      "tesk_check_param_refinement -f xml -o r.xml"],
     ["OK"] * 5, ["system", "Cell"]),
    ("parametric undecided under the assignments bound", PARAM_UNDECIDED,
     ["-tesk-discrete-time"],
     ["tesk_check_param_refinement -i m.kyv -b 2 -f xml -o r.xml"],
     ["UNKNOWN", "OK"], ["system"]),
    ("nested bmc", NESTED, ["-tesk-discrete-time"],
     ["tesk_check_refinement -i m.kyv -a bmc -f xml -o r.xml"],
     ["NOT_OK", "OK", "BOUND_OK", "OK"], ["system", "Mid"]),
    ("nested bdd", NESTED, ["-tesk-discrete-time"],
     ["tesk_check_refinement -i m.kyv -a bdd -f xml -o r.xml"],
     ["NOT_OK", "OK", "OK", "OK"], ["system", "Mid"]),
    ("timed relays", TIMED_RELAYS, ["-tesk-timed"],
     ["tesk_check_refinement -i m.kyv -f xml -o r.xml"],
     ["NOT_OK", "OK", "OK"], ["system"]),
    ("hybrid integer", INT_WEAK, [],
     ["set bmc_length 30", "tesk_check_refinement -i m.kyv -f xml -o r.xml"],
     ["NOT_OK", "OK"], ["system"]),
]

TEXT_WORDS = {"OK": "OK", "BOUND OK": "BOUND_OK", "NOT OK": "NOT_OK", "UNKNOWN": "UNKNOWN"}
VERDICT = re.compile(r"(?:\.\.\. |^\s+)\[(OK|BOUND OK|NOT OK|UNKNOWN)[\],]", re.M)


def text_traces(out):
    """The states of each counterexample the text shows, changes only made
    whole again: a list of lists of {port: value}, "(delta)" the time
    elapsed on entering the state (None after a discrete step)."""
    traces = []
    current = None
    section = None
    for line in out.splitlines():
        stripped = line.strip()
        if line.startswith("Trace Description: "):
            current = []
            values = {}
            delta = None
            traces.append(current)
            continue
        if current is None:
            continue
        m = re.match(r"-- \[ time elapse: .*; delta = (\S+) \] --$", stripped)
        if m:
            delta = m.group(1)
            continue
        m = re.match(r"-> (State Ports|Transition Events|Parameters): ", stripped)
        if m:
            section = m.group(1)
            if section == "State Ports":
                values["(delta)"] = delta
                delta = None
            continue
        m = re.match(r"(\S+) = (.*)$", stripped)
        if m and section == "State Ports":
            values[m.group(1)] = m.group(2)
            continue
        if stripped == "" and section == "State Ports":
            current.append(dict(values))
            section = None
        elif stripped.startswith("["):
            current = None
    return traces


def xml_traces(root):
    result = []
    for trace in root.iter("Trace"):
        states = []
        for state in trace.iter("State"):
            # The time elapsed on entering the state, in a timed trace.
            ports = {"(delta)": state.get("delta")}
            for section in state.iter("Section"):
                if section.get("name") == "State Ports":
                    for a in section.iter("Assignment"):
                        ports[a.get("variable")] = a.get("value")
            states.append(ports)
        result.append(states)
    return result


def run_case(tesk, schema, case):
    name, fixture, args, commands, verdicts, components = case
    work = tempfile.mkdtemp(prefix="tesk-xml-")
    try:
        with open(os.path.join(work, "m.kyv"), "w") as f:
            f.write(fixture)
        script = commands + ["_tesk_validate_xml -x r.xml -s %s" % schema, "quit"]
        with open(os.path.join(work, "c.cmd"), "w") as f:
            f.write("set on_failure_script_quits 1\n" + "\n".join(script) + "\n")
        p = subprocess.run([tesk, "-quiet"] + args + ["-source", "c.cmd"], cwd=work,
                           capture_output=True, text=True, timeout=600,
                           env=dict(os.environ, HOME=work, LC_ALL="C"))
        problems = []
        if p.returncode != 0:
            problems.append("exit status %d: %s" % (p.returncode, p.stderr[-600:]))
        if not os.path.exists(os.path.join(work, "r.xml")):
            return problems + ["no document written"]
        root = ET.parse(os.path.join(work, "r.xml")).getroot()
        texts = [TEXT_WORDS[w] for w in VERDICT.findall(p.stdout)]
        values = [v.get("value") or v.get("Summary").replace(" ", "_")
                  for v in root.iter("Value")]
        if values != verdicts:
            problems.append("document verdicts %s, expected %s" % (values, verdicts))
        # The text of earlier commands comes first.
        if texts[-len(verdicts):] != verdicts:
            problems.append("text verdicts %s, expected %s" % (texts, verdicts))
        # Every Component is a result of its own, never inside another's.
        held = [c.get("type") for result in root for c in result if c.tag == "Component"]
        nested = [c.get("type") for c in root.iter("Component")]
        if held != components or nested != components:
            problems.append("components %s (all %s), expected %s" % (held, nested, components))
        if text_traces(p.stdout) != xml_traces(root):
            problems.append("traces differ: text %s, document %s" %
                            (text_traces(p.stdout), xml_traces(root)))
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    tesk, schema = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failed = 0
    for case in CASES:
        problems = run_case(tesk, schema, case)
        print("%s: %s" % (case[0], "ok" if not problems else "FAILED"))
        for problem in problems:
            print("  " + problem)
        failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
