#!/usr/bin/env python3
"""The steps of building and transforming parametric proof obligations on
the contract tool's log: at verbose level 2 the obligations and the
transformation steps, at level 3 also the inputs and results of the parts;
below level 2 none of them. At level 2 the requirements of a timed check
over nested choices write the calls. A check run again in the session
logs the same lines, fresh index names included.

  run-param-logs.py TESK
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
STEPS = ("TeskParamRefinement_", "tpr_", "get_single_subcomp_po:", "apply_param_",
         "remove_quantifiers:", "remove_params_from_index_var:")

# Lines that must appear, in this order, at level 2 (the chain of inverters
# r[0..n-1] with 1 <= n <= 3).
LEVEL2 = [
    "TeskParamRefinement_build_imp_ppo: Start building implementation proof "
    "obligation for contract 'pass'",
    "TeskParamRefinement_get_refinement_param_assumption: Getting refinement "
    "assumption of component 'system'",
    "apply_param_connections: Applying parametrized connections to proof "
    "obligation '(((n >= 1 & n <= 3) & big_and(for 0 <= __index_1< n,  G "
    "(r[__index_1].outp <-> !r[__index_1].inp))) & !( G (y <-> x)))'",
    "TeskParamRefinement_build_env_ppo: Start building environment proof "
    "obligation for refinement 'r[__index_1].inv for 0 <= __index_1< n'",
    "remove_quantifiers: removed quantifiers from 'FALSE', result = 'FALSE'",
    "apply_param_ports_constraints: Parametrized port ranges applied to proof "
    "obligation. Result = 'FALSE'",
    "TeskParamRefinement_build_env_ppo: Environment proof obligation is 'FALSE'",
]
# Lines that appear, in this order, at level 3 only.
LEVEL3 = [
    "TeskParamRefinement_get_refinement_param_assumption: Return value: "
    "'(n >= 1 & n <= 3)'",
    "tpr_get_subcomp_po: input value: 'r[__index_1].inv for 0 <= __index_1< n'",
    "get_single_subcomp_po: Getting sub proof obligation for refined element: "
    "'r[__index_1].inv'",
    "get_single_subcomp_po: Return value: ' G (r[__index_1].outp <-> "
    "!r[__index_1].inp)'",
    "tpr_get_subcomp_po: Return value: 'big_and(for 0 <= __index_1< n,  G "
    "(r[__index_1].outp <-> !r[__index_1].inp))'",
    "apply_param_connections: Input symbol: 'y'",
    "remove_params_from_index_var: input values: array_var= 'r[n - 1]', "
    "orig_symb='r[n - 1].outp'",
    "TeskParamRefinement_resolve_bounds_with_assoc: calculating upper bound of 'n - 1'",
    "TeskParamRefinement_resolve_bounds_with_assoc: Found 2 combinations",
    "TeskParamRefinement_resolve_bounds_with_assoc: Found numerical upper  bound "
    "for 'n - 1': 2",
    "tpr_get_subcomp_env_ppo: Return value: 'FALSE'",
    "TeskParamRefinement_build_env_ppo: Return value: 'FALSE'",
]


# The ports with parameter-bounded ranges (v : 0..n of the system, w and x :
# 0..M of the instance s): the obligation gains each port's range, the
# instance's in its name space. The found-constraint message ends without a
# line break, so the next line follows on the same line.
PORTS_OBLIGATION = ("((((n >= 1 & n <= 2) & (s.M >= 1 & s.M <= 2)) &  G s.x = s.w) & "
                    "!( G (y <-> v <= n)))")
PORTS_RESULT = ("(" + PORTS_OBLIGATION + " & (((s.x >= 0 & s.x <= s.M) & "
                "(s.w >= 0 & s.w <= s.M)) & (v >= 0 & v <= n)))")
PORTS2 = [
    "apply_param_ports_constraints: Applying parametrized ranges to proof obligation '%s'\n"
    % PORTS_OBLIGATION,
    "apply_param_ports_constraints: Found new constraint from param port `s.x`.\n"
    "Constraint = '(s.x >= 0 & s.x <= s.M)'",
    "apply_param_ports_constraints: Found new constraint from param port `s.w`.\n"
    "Constraint = '(s.w >= 0 & s.w <= s.M)'",
    "apply_param_ports_constraints: Found new constraint from param port `v`.\n"
    "Constraint = '(v >= 0 & v <= n)'apply_param_ports_constraints: Parametrized port ranges "
    "applied to proof obligation. Result = '%s'\n" % PORTS_RESULT,
]
# At level 3 also each step's input and result, and each port's collection.
PORTS3 = [
    "\napply_param_connections: input value: '%s'\n" % PORTS_OBLIGATION,
    "\napply_param_connections: Return value: '%s'\n" % PORTS_OBLIGATION,
    "\nremove_quantifiers: input value: '%s'\n" % PORTS_OBLIGATION,
    "\nremove_quantifiers: Return value: '%s'\n" % PORTS_OBLIGATION,
    "\napply_param_ports_constraints: input value: '%s'\n" % PORTS_OBLIGATION,
    "\nget_param_port_constraints: collecting constraints from param_port 'x' owned by "
    "component 'Cnt'\n",
    "'get_param_port_constraints: collecting constraints from param_port 'w' owned by "
    "component 'Cnt'\n",
    "'get_param_port_constraints: collecting constraints from param_port 'v' owned by "
    "component 'system'\n",
    "\napply_param_ports_constraints: Return value: '%s'\n" % PORTS_RESULT,
]

# Forty nested max and min checked in timed time, one parameter assignment
# at a time: the requirements each check prints at level 2 write the
# choices as the calls (as cases the text doubled with each level, and the
# check never ended).
NESTED2 = ["Requirements:\n{(system_inst.n = 0 & ( G (system_inst.l.o = "
           "min(max(min(max(min(max(min(max(",
           "Requirements:\n{(system_inst.n = 1 & ( G (system_inst.l.o = "
           "min(max(min(max(min(max(min(max("]


def log_text(tesk, level, fixture="param_chain.kyv", domain="-tesk-discrete-time"):
    work = tempfile.mkdtemp(prefix="param-logs.")
    try:
        shutil.copy(os.path.join(HERE, fixture), work)
        with open(os.path.join(work, "run.cmd"), "w") as f:
            f.write("set verbose_level %d\n"
                    "tesk_check_param_refinement -i %s\nquit\n" % (level, fixture))
        subprocess.run([tesk, "-quiet", domain, "-source", "run.cmd"],
                       cwd=work, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
        with open(os.path.join(work, "tesk.log")) as f:
            return f.read()
    finally:
        shutil.rmtree(work)


def session_index_lines(tesk, fixture, contract, other):
    """The step lines naming fresh index names of the check of a contract
    of fixture, then of a check of the other model (which names none),
    then of the first check again (of a contract: run again, not read
    from the stored result), in one session."""
    work = tempfile.mkdtemp(prefix="param-logs.")
    try:
        for f in (fixture, other):
            shutil.copy(os.path.join(HERE, f), work)
        with open(os.path.join(work, "run.cmd"), "w") as f:
            f.write("set verbose_level 2\n"
                    "tesk_check_param_refinement -i %s -C %s\n"
                    "tesk_check_param_refinement -i %s\n"
                    "tesk_check_param_refinement -i %s -C %s\nquit\n"
                    % (fixture, contract, other, fixture, contract))
        subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "run.cmd"],
                       cwd=work, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
        with open(os.path.join(work, "tesk.log")) as f:
            return [l for l in f.read().split("\n") if l.startswith(STEPS) and "__index_" in l]
    finally:
        shutil.rmtree(work)


def step_lines(tesk, level):
    return [l for l in log_text(tesk, level).split("\n") if l.startswith(STEPS)]


def text_in_order(text, wanted):
    at = 0
    for w in wanted:
        found = text.find(w, at)
        if found < 0:
            return "missing or out of order: " + w
        at = found + 1
    return None


def in_order(lines, wanted):
    at = 0
    for w in wanted:
        try:
            at = lines.index(w, at) + 1
        except ValueError:
            return "missing or out of order: " + w
    return None


def main():
    tesk = os.path.abspath(sys.argv[1])
    failures = []
    quiet = step_lines(tesk, 1)
    if quiet:
        failures.append("level 1 logs steps: " + quiet[0])
    two = step_lines(tesk, 2)
    problem = in_order(two, LEVEL2)
    if problem:
        failures.append("level 2: " + problem)
    for w in LEVEL3:
        if w in two:
            failures.append("level 2 logs a level-3 line: " + w)
    three = step_lines(tesk, 3)
    for wanted in (LEVEL2, LEVEL3):
        problem = in_order(three, wanted)
        if problem:
            failures.append("level 3: " + problem)
    two = log_text(tesk, 2, "param_port_ranges.kyv")
    problem = text_in_order(two, PORTS2)
    if problem:
        failures.append("ports, level 2: " + problem)
    for w in PORTS3:
        if w.strip("\n'") in two:
            failures.append("ports, level 2 logs a level-3 line: " + w)
    three = log_text(tesk, 3, "param_port_ranges.kyv")
    for wanted in (PORTS2, PORTS3):
        problem = text_in_order(three, wanted)
        if problem:
            failures.append("ports, level 3: " + problem)
    problem = text_in_order(log_text(tesk, 2, "nested_max_param.kyv", "-tesk-timed"), NESTED2)
    if problem:
        failures.append("nested choices, timed, level 2: " + problem)
    # The fresh index names are the model's own: the same check after
    # another model's logs the same names.
    lines = session_index_lines(tesk, "param_chain.kyv", "pass", "param_port_ranges.kyv")
    half = len(lines) // 2
    if not lines or lines[:half] != lines[half:]:
        failures.append("a second check logs other index names: %s"
                        % next((b for a, b in zip(lines[:half], lines[half:]) if a != b),
                               "(%d lines)" % len(lines)))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
