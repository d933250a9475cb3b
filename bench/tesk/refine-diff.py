#!/usr/bin/python3
"""Refinement and validation verdicts of tesk against an independent decision
with z3.

Random synchronous specifications: a system with Boolean ports refined by
two subcomponents, every contract formula a Boolean combination of
"always phi" atoms with phi propositional, no behaviour and no constraint.
Every proof obligation is then a Boolean skeleton over such atoms, and it is
satisfiable iff some set S of its atoms makes the skeleton true with each
atom of S holding forever and each other atom failing somewhere: the states
are free, so this asks that /\\S be satisfiable and, for each atom psi
outside S, /\\S /\\ !psi be satisfiable. z3 decides these propositional
questions.

The BDD engine must agree with z3 on every obligation; bounded model
checking with a bound above the number of atoms must say NOT OK exactly where
z3 finds the obligation satisfiable (and BOUND OK elsewhere).

Each specification also gets a second contract on the system and declared
validation properties over the two contracts' assumptions and guarantees
(consistency, possibility and entailment of further "always phi"
formulas). Each question is again a skeleton over such atoms: a consistency
or a possibility holds iff its formula is satisfiable, an entailment iff the
premises with the negated formula are not. The BDD engine must give z3's
verdict; bounded model checking must find every witness and counterexample
that exists and may answer UNKNOWN, never the wrong verdict, elsewhere.

With "hybrid" the checks run in hybrid time, where the states are as free
and the verdicts must be the same.

Seeds 380461 to 380480 (release build), twice: 20 specifications each,
in turn discrete and hybrid at sizes 0 and 2, then 60 each with the turn
shifted by one: 0 disagreements in 4,800 obligations and 5,618 validation
properties.

Seeds 380851 to 380880 (release build): 10 specifications each, hybrid
time and size 1 for the odd seeds: 0 disagreements in 900 obligations.

Seeds 381551 to 381580 (release build): 10 specifications each, hybrid
time and size 1 for the odd seeds; then 27 of these seeds again (drawn at
random before the campaign was stopped for time, partly on the revision
that switches BDD reordering on in hybrid time), 10 each, hybrid time for
the odd seeds and size 1 for the even ones: 0 disagreements in 1,710
obligations.

Seeds 382251 to 382280 (release build): 10 specifications each, hybrid
time and size 1 for the odd seeds; then 20 each, hybrid time and size 1
for the even seeds: 0 disagreements in 900 specifications.

Seeds 383151 to 383180 (release build): 10 specifications each, hybrid
time and size 1 for the odd seeds; then 20 each, hybrid time and size 1
for the even seeds: 0 disagreements in 900 specifications.

Seeds 384071 to 384100 (release build): 10 specifications each, hybrid
time and size 1 for the odd seeds; then 20 each, hybrid time and size 1
for the even seeds: 0 disagreements in 900 specifications.

Seeds 385161 to 385185 (release build): 10 specifications each, hybrid
time and size 1 for the odd seeds; then 20 each, hybrid time and size 1
for the even seeds: 0 disagreements in 750 specifications (2,250
obligations, 2,634 validation properties).

Seeds 384926 to 384945 (release build): 10 specifications each, hybrid
time and size 1 for the odd seeds; then 20 each, hybrid time and size 1
for the even seeds: 0 disagreements in 600 specifications (1,800
obligations).

Seeds 386119 to 386136 (release build): 10 specifications each, hybrid
time and size 1 for the odd seeds; then 20 each, hybrid time and size 1
for the even seeds: 0 disagreements in 540 specifications (1,620
obligations).

Seeds 386508 to 386526 (release build): 90 specifications each, hybrid on
odd seeds and discrete on even ones, size the seed modulo 4 (runs of 30
and 60 drew the first of them again), then 8 each of the seeds ending in
5, 0, 3 and 8 on the sanitizer build: 0 disagreements in 1,710
specifications on the release build and 64 on the sanitizer build.

Not part of the test suite. Needs python3-z3 (run with the system python):

    bench/tesk/refine-diff.py build/release/tesk [count] [seed] [hybrid|discrete] [size]

A size above 0 lets each formula have up to 2 + size atoms, propositions
size levels deeper; the bound grows with it. Size 2, 1,200 specifications
(discrete, seeds 40000 and 44300; hybrid, 40001) and size 3, 160 (seeds
40004, 40005): 0 disagreements. Size 3 and 4, 600 specifications each
(discrete, seeds 60002 and 60000; hybrid, 60003 and 60001): 0
disagreements.

Seeds 389541 to 389550 (release build): 60 specifications each, hybrid on
odd seeds and discrete on even ones, size the seed modulo 4; then 389545 on
the sanitizer build: 0 disagreements in 600 specifications (1,800
obligations) on the release build and 60 on the sanitizer build, no
sanitizer report.

Seeds 390331 to 390340 (release build): 40 specifications each, hybrid at
size 4 on odd seeds and discrete at size 3 on even ones; then 390335 on
the sanitizer build: 0 disagreements in 400 specifications (1,200
obligations) on the release build and 40 on the sanitizer build, no
sanitizer report.

Seeds 390939 to 390948 (release build): 40 specifications each, hybrid at
size 4 on odd seeds and discrete at size 3 on even ones; and 390943 on the
sanitizer build: 0 disagreements in 400 specifications (1,200 obligations)
on the release build and 40 on the sanitizer build, no sanitizer report.

Seeds 391255 to 391264 (release build): 40 specifications each, hybrid at
size 4 on odd seeds and discrete at size 3 on even ones: 0 disagreements in
400 specifications (1,200 obligations, 1,426 validation properties) on the
release build.

Seeds 391401 to 391430 (release build): 40 specifications each, hybrid at
size 4 on odd seeds and discrete at size 3 on even ones; then 80 each,
hybrid on even seeds and discrete on odd ones; then 40 each, hybrid on
even seeds and discrete on odd ones; and 40 of 391415 on the sanitizer
build: 0 disagreements in 4,800 specifications (14,400 obligations) on the
release build and 40 on the sanitizer build, no sanitizer report.
"""
import os
import random
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import z3

from teskrun import usage_status

NS = "{http://localhost/tesk/TeskOutput}"


# Formulas: ("var", name), ("not", f), ("and", f, g), ("or", f, g),
# ("imp", f, g), ("G", phi), True.
def text(f):
    if f is True:
        return "TRUE"
    kind = f[0]
    if kind == "var":
        return f[1]
    if kind == "not":
        return "!(" + text(f[1]) + ")"
    if kind == "G":
        return "always (" + text(f[1]) + ")"
    op = {"and": " & ", "or": " | ", "imp": " -> "}[kind]
    return "(" + text(f[1]) + op + text(f[2]) + ")"


def subst(f, names):
    if f is True:
        return True
    if f[0] == "var":
        return ("var", names.get(f[1], f[1]))
    return (f[0],) + tuple(subst(g, names) for g in f[1:])


def random_prop(rng, names, depth):
    if depth == 0 or rng.random() < 0.3:
        v = ("var", rng.choice(names))
        return ("not", v) if rng.random() < 0.3 else v
    op = rng.choice(["and", "or", "imp", "not"])
    if op == "not":
        return ("not", random_prop(rng, names, depth - 1))
    return (op, random_prop(rng, names, depth - 1), random_prop(rng, names, depth - 1))


# How much larger the formulas grow: more atoms, deeper propositions.
SIZE = 0


def random_formula(rng, names):
    if rng.random() < 0.15:
        return True
    atoms = [("G", random_prop(rng, names, 2 + SIZE)) for _ in range(rng.randint(1, 2 + SIZE))]
    f = atoms[0]
    for a in atoms[1:]:
        f = (rng.choice(["and", "or", "imp"]), f, a)
    return ("not", f) if rng.random() < 0.2 else f


def random_spec(rng):
    """The kyv text and, for each obligation, its formula in system names."""
    system = {"assume": random_formula(rng, ["x0", "x1"]),
              "guarantee": random_formula(rng, ["x0", "x1", "y0"])}
    subs = {}
    for inst in ("a", "b"):
        subs[inst] = {"assume": random_formula(rng, ["i"]),
                      "guarantee": random_formula(rng, ["i", "o"])}
    # a.i := x0; b.i := a.o or x1; y0 := b.o
    b_in = rng.choice(["a.o", "x1"])
    to_system = {"a": {"i": "x0", "o": "a.o"}, "b": {"i": b_in, "o": "b.o"}}
    kyv = f"""COMPONENT system
  INTERFACE
    INPUT PORT x0: boolean;
    INPUT PORT x1: boolean;
    OUTPUT PORT y0: boolean;
    CONTRACT c
      assume: {text(system['assume'])};
      guarantee: {text(system['guarantee'])};
  REFINEMENT
    SUB a : TA;
    SUB b : TB;
    CONNECTION a.i := x0;
    CONNECTION b.i := {b_in};
    CONNECTION y0 := b.o;
    CONTRACT c REFINEDBY a.k, b.k;
"""
    for inst, t in (("a", "TA"), ("b", "TB")):
        kyv += f"""COMPONENT {t}
  INTERFACE
    INPUT PORT i: boolean;
    OUTPUT PORT o: boolean;
    CONTRACT k
      assume: {text(subs[inst]['assume'])};
      guarantee: {text(subs[inst]['guarantee'])};
"""
    own = {"y0": "b.o"}
    A = subst(system["assume"], own)
    G = subst(system["guarantee"], own)
    norm = {i: ("imp", subst(subs[i]["assume"], to_system[i]),
                subst(subs[i]["guarantee"], to_system[i])) for i in subs}
    assumption = {i: subst(subs[i]["assume"], to_system[i]) for i in subs}
    obligations = {("implementation", "c"): ("and", ("and", norm["a"], norm["b"]),
                                             ("not", ("imp", A, G)))}
    for i, other in (("a", "b"), ("b", "a")):
        obligations[("environment", i + ".k")] = ("and", ("and", norm[other], A),
                                                   ("not", assumption[i]))
    return kyv, obligations, system


def random_validation(rng, kyv, system):
    """The specification with a second system contract c2 and declared
    validation properties, and per property (name, kind, premise formulas in
    system names, further formula or None)."""
    ports = ["x0", "x1", "y0"]
    c2 = {"assume": random_formula(rng, ports[:2]), "guarantee": random_formula(rng, ports)}
    own = {"y0": "b.o"}
    premises = {f"{c}.{word}": subst(formulas[part], own)
                for c, formulas in (("c", system), ("c2", c2))
                for part, word in (("assume", "ASSUMPTION"), ("guarantee", "GUARANTEE"))}
    lines = kyv.splitlines(keepends=True)
    refinement = lines.index("  REFINEMENT\n")
    first_leaf = next(i for i, line in enumerate(lines) if line.startswith("COMPONENT TA"))
    contract = (f"    CONTRACT c2\n      assume: {text(c2['assume'])};\n"
                f"      guarantee: {text(c2['guarantee'])};\n")
    declared = ""
    props = []
    for n in range(rng.randint(2, 5)):
        kind = rng.choice(["consistency", "possibility", "entailment"])
        names = rng.sample(sorted(premises), rng.randint(1, 3))
        extra = None if kind == "consistency" else random_formula(rng, ports)
        if kind == "consistency":
            declared += f"    CONSISTENCY NAME v{n} := {', '.join(names)};\n"
        elif kind == "possibility":
            declared += f"    POSSIBILITY NAME v{n} := {text(extra)} GIVEN {', '.join(names)};\n"
        else:
            declared += f"    ENTAILMENT NAME v{n} := {text(extra)} BY {', '.join(names)};\n"
        props.append((f"v{n}", kind, [premises[x] for x in names],
                      None if extra is None else subst(extra, own)))
    spec = "".join(lines[:refinement] + [contract] + lines[refinement:first_leaf]) + declared + \
        "".join(lines[first_leaf:])
    return spec, props


def validation_question(kind, premises, extra):
    """The formula whose satisfiability decides the property, and the
    verdict (OK or NOT_OK) when it is satisfiable."""
    f = premises[0]
    for p in premises[1:]:
        f = ("and", f, p)
    if kind == "consistency":
        return f, "OK"
    if kind == "possibility":
        return ("and", f, extra), "OK"
    return ("and", f, ("not", extra)), "NOT_OK"


def atoms_of(f, acc):
    if f is True:
        return acc
    if f[0] == "G":
        if f not in acc:
            acc.append(f)
        return acc
    for g in f[1:]:
        atoms_of(g, acc)
    return acc


def to_z3(f, cache):
    if f is True:
        return z3.BoolVal(True)
    kind = f[0]
    if kind == "var":
        if f[1] not in cache:
            cache[f[1]] = z3.Bool(f[1])
        return cache[f[1]]
    if kind == "not":
        return z3.Not(to_z3(f[1], cache))
    a, b = to_z3(f[1], cache), to_z3(f[2], cache)
    return {"and": z3.And, "or": z3.Or, "imp": z3.Implies}[kind](a, b)


def satisfiable(formula):
    """One z3 question: a truth value t_a per atom making the skeleton true,
    a state where every atom taken true holds, and per atom taken false a
    state where it fails and every atom taken true holds."""
    atoms = atoms_of(formula, [])
    truth = {a: z3.Bool(f"t{n}") for n, a in enumerate(atoms)}

    def held(copy):
        cache = {}
        values = [to_z3(subst(a[1], renamed(a[1], copy)), cache) for a in atoms]
        return values, z3.And([z3.Implies(truth[a], v) for a, v in zip(atoms, values)])

    solver = z3.Solver()
    solver.add(skeleton_z3(formula, truth))
    solver.add(held("s")[1])
    for n, a in enumerate(atoms):
        values, all_held = held(f"w{n}")
        solver.add(z3.Implies(z3.Not(truth[a]), z3.And(z3.Not(values[n]), all_held)))
    return solver.check() == z3.sat


def renamed(prop, copy):
    names = {}
    stack = [prop]
    while stack:
        f = stack.pop()
        if f is True:
            continue
        if f[0] == "var":
            names[f[1]] = f"{f[1]}@{copy}"
        else:
            stack.extend(f[1:])
    return names


def skeleton_z3(f, truth):
    if f is True:
        return z3.BoolVal(True)
    kind = f[0]
    if kind == "G":
        return truth[f]
    if kind == "not":
        return z3.Not(skeleton_z3(f[1], truth))
    a, b = skeleton_z3(f[1], truth), skeleton_z3(f[2], truth)
    return {"and": z3.And, "or": z3.Or, "imp": z3.Implies}[kind](a, b)


def validation_verdicts(document):
    return {prop.get("name"): prop.find("CheckResult").find("Value").get("value")
            for prop in ET.parse(document).getroot().iter("ValidationProp")}


def verdicts(document):
    found = {}
    for check in ET.parse(document).getroot().iter("CheckResult"):
        value = check.find("Value").get("value")
        found[(check.get("proofType"), check.get("contractName"))] = value
    return found


def main():
    usage = "usage: refine-diff.py TESK [COUNT] [SEED] [hybrid] [SIZE]"
    status = usage_status(usage, __doc__, 1)
    if status is not None:
        return status
    tesk = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    hybrid = len(sys.argv) > 4 and sys.argv[4] == "hybrid"
    global SIZE
    SIZE = int(sys.argv[5]) if len(sys.argv) > 5 else 0
    time_domain = [] if hybrid else ["-tesk-discrete-time"]
    # Above the number of atoms of any obligation: five formulas' worth, and
    # one above the largest question of a specification that has more.
    least_bound = 13 + 5 * SIZE
    disagreements = 0
    sat_count = 0
    questions = 0
    validation_sat = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(count):
            kyv, obligations, system = random_spec(rng)
            with open(os.path.join(work, "s.kyv"), "w") as f:
                f.write(kyv)
            vkyv, props = random_validation(rng, kyv, system)
            questions_asked = list(obligations.values()) + [
                validation_question(kind, premises, extra)[0]
                for _, kind, premises, extra in props]
            bound = max([least_bound] + [len(atoms_of(f, [])) + 1 for f in questions_asked])
            with open(os.path.join(work, "v.kyv"), "w") as f:
                f.write(vkyv)
            for name in ("bdd.xml", "bmc.xml", "vbdd.xml", "vbmc.xml"):
                if os.path.exists(os.path.join(work, name)):
                    os.remove(os.path.join(work, name))
            with open(os.path.join(work, "s.cmd"), "w") as f:
                f.write("tesk_check_refinement -i s.kyv -a bdd -f xml_no_text -o bdd.xml\n"
                        "reset\n"
                        f"tesk_check_refinement -i s.kyv -a bmc -k {bound} -f xml_no_text"
                        " -o bmc.xml\nreset\n"
                        "tesk_check_validation_prop -i v.kyv -a bdd -f xml_no_text -o vbdd.xml\n"
                        f"reset\nset bmc_length {bound}\n"
                        "tesk_check_validation_prop -i v.kyv -a bmc -f xml_no_text -o vbmc.xml\n"
                        "quit\n")
            run = subprocess.run([tesk, "-quiet", *time_domain, "-source", "s.cmd"],
                                 cwd=work, capture_output=True, text=True)
            written = all(os.path.exists(os.path.join(work, name))
                          for name in ("bdd.xml", "bmc.xml", "vbdd.xml", "vbmc.xml"))
            if run.returncode != 0 or not written:
                print(f"spec {n}: tesk failed\n{run.stderr}\n{vkyv}")
                disagreements += 1
                continue
            bdd = verdicts(os.path.join(work, "bdd.xml"))
            bmc = verdicts(os.path.join(work, "bmc.xml"))
            for key, formula in obligations.items():
                assert len(atoms_of(formula, [])) < bound
                expected_sat = satisfiable(formula)
                sat_count += expected_sat
                want_bdd = "NOT_OK" if expected_sat else "OK"
                # A trivially unsatisfiable obligation is OK without an engine.
                want_bmc = {"NOT_OK"} if expected_sat else {"BOUND_OK", "OK"}
                if bdd.get(key) != want_bdd or bmc.get(key) not in want_bmc:
                    disagreements += 1
                    print(f"spec {n} {key}: z3 {'sat' if expected_sat else 'unsat'}, "
                          f"bdd {bdd.get(key)}, bmc {bmc.get(key)}\n{kyv}")
            vbdd = validation_verdicts(os.path.join(work, "vbdd.xml"))
            vbmc = validation_verdicts(os.path.join(work, "vbmc.xml"))
            for name, kind, premises, extra in props:
                questions += 1
                formula, when_sat = validation_question(kind, premises, extra)
                assert len(atoms_of(formula, [])) < bound
                expected_sat = satisfiable(formula)
                validation_sat += expected_sat
                when_unsat = "NOT_OK" if when_sat == "OK" else "OK"
                want_bdd = when_sat if expected_sat else when_unsat
                # Bounded model checking proves only what a trace shows.
                want_bmc = {when_sat} if expected_sat else {"UNKNOWN", when_unsat}
                if vbdd.get(name) != want_bdd or vbmc.get(name) not in want_bmc:
                    disagreements += 1
                    print(f"spec {n} {kind} {name}: z3 {'sat' if expected_sat else 'unsat'}, "
                          f"bdd {vbdd.get(name)}, bmc {vbmc.get(name)}\n{vkyv}")
    total = count * 3
    print(f"{total} obligations, {sat_count} satisfiable; {questions} validation properties, "
          f"{validation_sat} satisfiable questions; {disagreements} disagreements")
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
