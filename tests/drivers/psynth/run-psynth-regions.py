#!/usr/bin/env python3
"""Parameter regions on small models whose bad parameter values are known by
construction: a counter reaches its last value, and there the invariant
fails exactly under a given condition on the frozen parameters. Every
engine must give a region that holds for exactly the other values (checked
by evaluating the printed region on every valuation), and -x must prove it
correct.

usage: run-psynth-regions.py PSYNTH
"""
import itertools
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import served  # noqa: E402

ENUM_VALUES = ["lo", "mid", "hi"]

# name, Boolean parameters, enumerative parameters, bad condition (SMV),
# the same as a Python predicate over a valuation.
CASES = [
    ("one_clause", ["p", "q"], [], "p & !q", lambda v: v["p"] and not v["q"]),
    ("always", ["p", "q"], [], "TRUE", lambda v: True),
    ("never", ["p", "q"], [], "FALSE", lambda v: False),
    ("xor", ["a", "b", "c"], [], "(a xor b) & c", lambda v: (v["a"] != v["b"]) and v["c"]),
    ("two_cubes", ["a", "b", "c", "d"], [], "(a & b) | (!c & d)",
     lambda v: (v["a"] and v["b"]) or (not v["c"] and v["d"])),
    ("enum", ["p"], ["e"], "p & e = mid", lambda v: v["p"] and v["e"] == "mid"),
    ("enum_only", [], ["e"], "e != hi", lambda v: v["e"] != "hi"),
]

MODEL = """MODULE main
FROZENVAR {decls}
VAR s : 0..3;
ASSIGN
  init(s) := 0;
  next(s) := case s < 3 : s + 1; TRUE : 3; esac;
PARSYNTH r := {{ {params} | VALID G (s = 3 -> !({bad})) }};
"""


# Integer and real ports: the counters saturate, so the property fails
# exactly under the bad condition, on a path that ends in a loop. n is a
# small integer range parameter, its values enumerated.
PORT_CASES = [
    ("port_clause", ["p", "q"], "p & !q", lambda v: v["p"] and not v["q"]),
    ("port_never", ["p", "q"], "FALSE", lambda v: False),
    ("port_always", ["p"], "TRUE", lambda v: True),
    ("port_range", ["p", "n"], "p & n >= 2", lambda v: v["p"] and v["n"] >= 2),
    ("port_range_only", ["n"], "n != 1", lambda v: v["n"] != 1),
]
RANGE = range(0, 4)

PORT_MODEL = """MODULE main
FROZENVAR {decls}
VAR x : integer; y : real;
ASSIGN
  init(x) := 0;
  next(x) := case x < {last} : x + 1; TRUE : x; esac;
  init(y) := 0;
  next(y) := case y < 2 : y + 0.5; TRUE : y; esac;
PARSYNTH r := {{ {params} | VALID F (x = {last} & y = 2 & !({bad})) }};
"""

INV_MODEL = """MODULE main
FROZENVAR {decls}
VAR x : integer;
ASSIGN
  init(x) := 0;
  next(x) := case ({bad}) & x < 3 : x + 1; TRUE : x; esac;
PARSYNTH r := {{ {params} | VALID G x < 2 }};
"""

LONG_LASSO_BOOL = """MODULE main
FROZENVAR p : boolean; q : boolean; r : boolean;
VAR s : 0..5;
ASSIGN
  init(s) := 0;
  next(s) := case s < 5 : s + 1; TRUE : 5; esac;
PARSYNTH reg := { p, q, r | VALID F (s = 5 & p) };
"""
LONG_LASSO_PORTS = """MODULE main
FROZENVAR p : boolean; q : boolean; r : boolean;
VAR x : integer; y : real;
ASSIGN
  init(x) := 0;
  next(x) := case x < 2 : x + 1; TRUE : x; esac;
  init(y) := 0;
  next(y) := case y < 2 : y + 0.5; TRUE : y; esac;
PARSYNTH reg := { p, q, r | VALID F (x = 2 & y = 2 & p) };
"""

GROWING_MODEL = """MODULE main
FROZENVAR p : boolean; q : boolean;
VAR x : integer;
ASSIGN
  init(x) := 0;
  next(x) := case p : x + 1; TRUE : 0; esac;
PARSYNTH r := { p, q | VALID G F (x < 3) };
"""


def port_model_text(params, bad, last=5):
    decls = " ".join(f"{p} : {'0..3' if p == 'n' else 'boolean'};" for p in params)
    return PORT_MODEL.format(decls=decls, params=", ".join(params), bad=bad, last=last)


def port_valuations(params):
    domains = [RANGE if p == "n" else [False, True] for p in params]
    for values in itertools.product(*domains):
        yield dict(zip(params, values))


def model_text(bools, enums, bad):
    decls = [f"{p} : boolean;" for p in bools]
    decls += [f"{e} : {{{', '.join(ENUM_VALUES)}}};" for e in enums]
    return MODEL.format(decls=" ".join(decls), params=", ".join(bools + enums), bad=bad)


def valuations(bools, enums):
    domains = [[False, True]] * len(bools) + [ENUM_VALUES] * len(enums)
    for values in itertools.product(*domains):
        yield dict(zip(bools + enums, values))


TOKEN = re.compile(r"\s*(TRUE|FALSE|[A-Za-z_][A-Za-z0-9_]*|[0-9]+|!=|>=|<=|=|<|>|&|\||!|xor|\(|\))")


def evaluate(region, valuation):
    """The printed region's value under a valuation (a small translation
    into Python, never through the engine)."""
    out = []
    pos = 0
    text = region.strip()
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if m is None:
            raise ValueError(f"cannot read region {region!r} at {pos}")
        tok = m.group(1)
        pos = m.end()
        mapping = {"TRUE": "True", "FALSE": "False", "&": " and ", "|": " or ",
                   "!": " not ", "=": "==", "!=": "!=", "(": "(", ")": ")", "xor": "!="}
        if tok in mapping:
            out.append(mapping[tok])
        elif tok in valuation:
            out.append(repr(valuation[tok]))
        elif tok in ENUM_VALUES:
            out.append(repr(tok))
        elif tok.isdigit() or tok in (">=", "<=", "<", ">"):
            out.append(tok)
        else:
            raise ValueError(f"unknown name {tok!r} in region {region!r}")
    return eval("".join(out))  # noqa: S307 - our own translation of the region


def check_port_region(where, rc, out, err, params, is_bad, failures):
    """The printed region's match, after checking it on every valuation of
    the port parameters; None (and a failure noted) without a region."""
    m = re.search(r"^r: (.*)$", out, re.M)
    if m is None or rc != 0:
        failures.append(f"{where}: status {rc}\n{out}{err}")
        return None
    for v in port_valuations(params):
        if evaluate(m.group(1), v) == is_bad(v):
            failures.append(f"{where}: region {m.group(1)} wrong at {v}")
            break
    return m


def run(driver, path, engine, extra=()):
    # A hundred runs: one process of the driver serves them all.
    proc = served.run([driver, "-e", str(engine), *extra, path])
    return proc.returncode, proc.stdout, proc.stderr


def main():
    driver = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, bools, enums, bad, is_bad in CASES:
            path = os.path.join(tmp, name + ".smv")
            with open(path, "w") as f:
                f.write(model_text(bools, enums, bad))
            # The SMT IC3 engine refuses enumerative parameters.
            engines = [0, 2, 3] if enums else [0, 1, 2, 3, 4, 5]
            for engine in engines:
                # Bounded model checking proves no region: no re-check.
                validate = engine not in (2, 4)
                rc, out, err = run(driver, path, engine, ["-x"] if validate else [])
                m = re.search(r"^r: (.*)$", out, re.M)
                where = f"{name} engine {engine}"
                if m is None or rc != 0:
                    failures.append(f"{where}: status {rc}\n{out}{err}")
                    continue
                region = m.group(1)
                if "." in region:
                    failures.append(f"{where}: region over bits: {region}")
                    continue
                for v in valuations(bools, enums):
                    if evaluate(region, v) == is_bad(v):
                        failures.append(f"{where}: region {region} wrong at {v}")
                        break
                verdict = ('is FALSE, I cannot prove' if all(is_bad(v) for v in valuations(
                    bools, enums)) else 'is CORRECT')
                if validate and verdict not in out:
                    failures.append(f"{where}: no '{verdict}' verdict\n{out}")
            # The LTL twin, violated under the same values: SAT-based BMC
            # (the bound reaches the last counter value).
            twin = os.path.join(tmp, name + "_ltl.smv")
            with open(twin, "w") as f:
                f.write(model_text(bools, enums, bad).replace("G (s = 3 -> !(", "F (s = 3 & !("))
            for engine, extra in [(2, []), (3, ["-x"])]:
                rc, out, err = run(driver, twin, engine, extra)
                m = re.search(r"^r: (.*)$", out, re.M)
                where = f"{name} LTL engine {engine}"
                if m is None or rc != 0:
                    failures.append(f"{where}: status {rc}\n{out}{err}")
                    continue
                for v in valuations(bools, enums):
                    if evaluate(m.group(1), v) == is_bad(v):
                        failures.append(f"{where}: {m.group(1)} wrong at {v}")
                        break
            if enums:
                rc, out, _ = run(driver, path, 1)
                if rc != 1 or "r: no region" not in out:
                    failures.append(f"{name} engine 1: expected no region, got {rc}\n{out}")

        # The SMT bounded engines over integer and real ports (the model
        # built for the SMT engines only); engine 5 proves its region.
        for name, params, bad, is_bad in PORT_CASES:
            path = os.path.join(tmp, name + ".smv")
            with open(path, "w") as f:
                f.write(port_model_text(params, bad))
            for engine in (4, 5):
                extra = ["-s", "-x"] if engine == 5 else ["-s"]
                rc, out, err = run(driver, path, engine, extra)
                m = check_port_region(f"{name} engine {engine}", rc, out, err, params, is_bad,
                                      failures)
                if m is None:
                    continue
                where = f"{name} engine {engine}"
                # The region is not simplified here: only the constant
                # FALSE escapes the proof.
                verdict = 'is FALSE, I cannot prove' if m.group(1) == "FALSE" else 'is CORRECT'
                if engine == 5 and verdict not in out:
                    failures.append(f"{where}: no '{verdict}' verdict\n{out}")
        # The SMT IC3 engine on invariants over an integer port: the counter
        # passes 1 exactly under the bad condition.
        for name, params, bad, is_bad in PORT_CASES:
            if "n" in params:
                continue
            path = os.path.join(tmp, name + "_inv.smv")
            with open(path, "w") as f:
                f.write(INV_MODEL.format(decls=" ".join(f"{p} : boolean;" for p in params),
                                         params=", ".join(params), bad=bad))
            rc, out, err = run(driver, path, 1, ["-s", "-x"])
            where = f"{name} invariant engine 1"
            if check_port_region(where, rc, out, err, params, is_bad, failures) is not None:
                if "is CORRECT" not in out:
                    failures.append(f"{where}: not proved\n{out}")
        # Beyond the bound: engine 4 stays bounded, engine 5's completeness
        # check raises the bound by 3 until the counterexample fits.
        path = os.path.join(tmp, "port_far.smv")
        with open(path, "w") as f:
            f.write(port_model_text(["p", "q"], "p & !q", last=9))
        rc, out, err = run(driver, path, 5, ["-s", "-k", "2"])
        if rc != 0 or "r: !(p & !q)\n" not in out or "bmc_length: 11\n" not in out:
            failures.append(f"SMT raised bound: {rc}\n{out}{err}")
        rc, out, err = run(driver, path, 4, ["-s", "-k", "2"])
        if rc != 0 or "r: TRUE\n" not in out or "bmc_length: 2\n" not in out:
            failures.append(f"SMT bounded, no completeness: {rc}\n{out}{err}")
        # Layered by negative monotonicity, with a bound below the length of
        # every counterexample: the quiet layers must still end in the
        # completeness check, which raises the bound until p's region is
        # found (without it the region TRUE was returned unchecked).
        for engine, model, extra in [(3, LONG_LASSO_BOOL, []), (5, LONG_LASSO_PORTS, ["-s"])]:
            path = os.path.join(tmp, f"long_lasso_{engine}.smv")
            with open(path, "w") as f:
                f.write(model)
            rc, out, err = run(driver, path, engine, [*extra, "-k", "2", "-m", "2", "-x"])
            if rc != 0 or "reg: p\n" not in out or "is CORRECT" not in out:
                failures.append(f"layered long lasso engine {engine}: {rc}\n{out}{err}")

        # At verbosity 0 the SMT search marks each bound with "." after
        # " +N" for the counterexamples it found there (a count may split,
        # never change its sum): one cube, bounds 0 to 6.
        path = os.path.join(tmp, "port_marks.smv")
        with open(path, "w") as f:
            f.write(port_model_text(["p", "q"], "p & !q", last=2))
        rc, out, err = run(driver, path, 5, ["-s", "-k", "6"])
        marks = re.match(r"\[([. +0-9]*)\(C\)\]\n", out)
        if (rc != 0 or marks is None or marks.group(1).count(".") != 7 or
                sum(int(n) for n in re.findall(r" \+(\d+)", marks.group(1))) != 1):
            failures.append(f"SMT progress marks: {rc}\n{out}{err}")

        # The SAT engine marks a cube found by a stop-at-first pass (the
        # layers "(>c)") with "+": the bad cube a & b & c needs three
        # parameters set, so layers 1 and 2 each end in such a pass.
        path = os.path.join(tmp, "sat_marks.smv")
        with open(path, "w") as f:
            f.write(model_text(["a", "b", "c", "d"], [], "a & b & c")
                    .replace("G (s = 3 -> !(", "F (s = 3 & !("))
        for engine, marks in [(2, "[(1)(>1)+(2)(>2)+(3)(4)(>4)]\n"),
                              (3, "[(1)(>1)+(2)(>2)+(3)(4)(>4)(any)]\n")]:
            rc, out, err = run(driver, path, engine, ["-m", "1"])
            if rc != 0 or not out.startswith(marks) or "r: !((a & b) & c)\n" not in out:
                failures.append(f"SAT stop-at-first marks engine {engine}: {rc}\n{out}{err}")

        # Branching prefers the parameter values that make cubes small (false
        # under positive monotonicity, true under negative), so a single
        # unlayered pass finds the two one-literal cubes and no larger one:
        # the other preference first finds the cube of both literals.
        for mono, bad, cubes in [(1, "a | b", {"a", "b"}), (2, "!a | !b", {"!a", "!b"})]:
            path = os.path.join(tmp, f"preferred_{mono}.smv")
            with open(path, "w") as f:
                f.write(model_text(["a", "b"], [], bad).replace("G (s = 3 -> !(", "F (s = 3 & !("))
            for engine, extra in [(2, []), (3, []), (4, ["-s"]), (5, ["-s"])]:
                rc, out, err = run(driver, path, engine, [*extra, "-m", str(mono), "-l"])
                m = re.search(r"^r: !\((\S+) \| (\S+)\)$", out, re.M)
                if rc != 0 or m is None or set(m.groups()) != cubes:
                    failures.append(f"preferred branching, monotonicity {mono} engine {engine}: "
                                    f"{rc}\n{out}{err}")

        # Above verbosity 1 the SMT engines print each model they read a cube
        # from: the only bad cube, p & !q, shows in one of them.
        path = os.path.join(tmp, "port_models.smv")
        with open(path, "w") as f:
            f.write(port_model_text(["p", "q"], "p & !q", last=2))
        rc, out, err = run(driver, path, 5, ["-s", "-v", "2"])
        rule = "-" * 60
        blocks = re.findall(rule + r"\nMODEL: \n(.*?)" + rule + r"\n", out, re.S)
        if rc != 0 or not any({"p = TRUE", "q = FALSE"} <= set(b.splitlines()) for b in blocks):
            failures.append(f"SMT model printout: {rc}\n{out}{err}")
        # Under p the counter grows for ever, so GF x < 3 fails on no lasso:
        # the bounded search cannot find it and the completeness check ends
        # without answer, which is an error, never a region or an endless run.
        path = os.path.join(tmp, "port_growing.smv")
        with open(path, "w") as f:
            f.write(GROWING_MODEL)
        rc, out, err = run(driver, path, 5, ["-s", "-k", "2"])
        if (rc != 1 or "r: no region\n" not in out or
                "the completeness check gave no answer" not in err):
            failures.append(f"SMT no lasso: {rc}\n{out}{err}")

        # Engines corrected by the property's kind: an invariant sends the
        # BMC engines to IC3.
        path = os.path.join(tmp, "one_clause.smv")
        for engine, target in [(2, "IC3"), (3, "IC3"), (4, "IC3"), (5, "IC3")]:
            _, _, err = run(driver, path, engine, ["-v", "1"])
            if f"Parameter Synthesis: Forced engine to be {target}\n" not in err:
                failures.append(f"engine {engine}: not forced to {target}\n{err}")
        for engine in (0, 1):
            _, _, err = run(driver, path, engine, ["-v", "1"])
            if "Forced engine" in err:
                failures.append(f"engine {engine}: corrected although it suits\n{err}")
        # A property that is no invariant sends the IC3 engines to BMC.
        path = os.path.join(tmp, "one_clause_ltl.smv")
        for engine in (0, 1):
            _, _, err = run(driver, path, engine, ["-v", "1"])
            if "Parameter Synthesis: Forced engine to be BMC with IC3 and k-liveness\n" not in err:
                failures.append(f"LTL engine {engine}: not forced to BMC\n{err}")

        # A counterexample needs a bound of 10 at least: from 2, a failed
        # completeness check raises it by 3 until 11.
        path = os.path.join(tmp, "far.smv")
        with open(path, "w") as f:
            f.write(MODEL.replace("0..3", "0..9").replace("s < 3", "s < 9")
                    .replace("TRUE : 3", "TRUE : 9")
                    .format(decls="p : boolean; q : boolean;", params="p, q", bad="p & !q")
                    .replace("G (s = 3 -> !(", "F (s = 9 & !("))
        rc, out, err = run(driver, path, 3, ["-k", "2", "-x"])
        m = re.search(r"^r: (.*)$", out, re.M)
        if rc != 0 or m is None or "bmc_length: 11\n" not in out or \
                "+\n>>[k5]: " not in out:
            failures.append(f"raised bound: {rc}\n{out}{err}")
        else:
            for v in valuations(["p", "q"], []):
                if evaluate(m.group(1), v) == (v["p"] and not v["q"]):
                    failures.append(f"raised bound: {m.group(1)} wrong at {v}")
                    break
        rc, out, _ = run(driver, path, 2, ["-k", "2"])
        if "r: TRUE" not in out or "bmc_length: 2\n" not in out:
            failures.append(f"bounded, no completeness: {rc}\n{out}")

        # An existential problem is not checked; its region is the values
        # under which some path satisfies the property.
        path = os.path.join(tmp, "exists.smv")
        with open(path, "w") as f:
            f.write(MODEL.format(decls="p : boolean; q : boolean;", params="p, q",
                                 bad="p & !q").replace("VALID G (s = 3 -> !(",
                                                       "SAT F (s = 3 & !("))
        for engine in (0, 1):
            rc, out, err = run(driver, path, engine, ["-x"])
            m = re.search(r"^r: (.*)$", out, re.M)
            if rc != 0 or m is None or 'The quantifier for "r" is existential, skipping check\n' \
                    not in out:
                failures.append(f"existential engine {engine}: {rc}\n{out}{err}")
                continue
            for v in valuations(["p", "q"], []):
                if evaluate(m.group(1), v) == (v["p"] and not v["q"]):
                    failures.append(f"existential engine {engine}: {m.group(1)} wrong at {v}")
                    break

    for f in failures:
        print("FAIL:", f)
    print(f"{0 if failures else 1} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
