#!/usr/bin/env python3
"""Implementation verdicts of tesk against the core's batch checker.

Generated leaf components, each with two Boolean inputs, two Boolean
outputs and one contract whose assumption and guarantee are random LTL
formulas, and a generated SMV implementation per leaf (Boolean state,
random and partly nondeterministic next-state functions, one output a state
variable and one a define). tesk checks every implementation with BDDs and
with bounded model checking; the core's batch checker (corebatch) checks
the same implementation file with the normalised guarantee,
(assumption) -> (guarantee), as an LTLSPEC over the main module's names.
The formulas are written in the contract language's words in the
specification and in LTL's letters in the SMV file.

The BDD, IC3 and auto verdicts must be the batch checker's; bounded model
checking may stop at its bound but never reports a violation the batch
checker does not find. Both verdicts must occur among the cases.

    run-impl-diff.py TESK COREBATCH [COUNT] [SEED]
"""
import os
import random
import re
import subprocess
import sys
import tempfile

# The engines besides BDDs that decide every case.
EXACT = ["ic3", "auto"]
INPUTS = ["i0", "i1"]
OUTPUTS = ["o0", "o1"]


def prop(rng, names, depth):
    if depth == 0 or rng.random() < 0.35:
        v = ("var", rng.choice(names))
        return ("not", v) if rng.random() < 0.3 else v
    op = rng.choice(["and", "or", "imp", "not"])
    if op == "not":
        return ("not", prop(rng, names, depth - 1))
    return (op, prop(rng, names, depth - 1), prop(rng, names, depth - 1))


def temporal(rng, names):
    p = lambda: prop(rng, names, 1)
    shape = rng.randrange(8)
    if shape == 0:
        return ("G", p())
    if shape == 1:
        return ("F", p())
    if shape == 2:
        return ("G", ("F", p()))
    if shape == 3:
        return ("F", ("G", p()))
    if shape == 4:
        return ("G", ("imp", p(), ("X", p())))
    if shape == 5:
        return ("G", ("imp", p(), ("F", p())))
    if shape == 6:
        return ("U", p(), p())
    return ("and", ("G", p()), ("F", p()))


# The contract language's words, and LTL's letters for the batch checker.
WORDS = {"G": "always", "F": "in the future", "X": "then", "U": "until"}
LETTERS = {"G": "G", "F": "F", "X": "X", "U": "U"}


def render(f, ops):
    kind = f[0]
    if kind == "var":
        return f[1]
    if kind == "true":
        return "TRUE"
    if kind == "not":
        return "!(" + render(f[1], ops) + ")"
    if kind in ("G", "F", "X"):
        return ops[kind] + " (" + render(f[1], ops) + ")"
    op = {"and": " & ", "or": " | ", "imp": " -> ", "U": " " + ops["U"] + " "}[kind]
    return "(" + render(f[1], ops) + op + render(f[2], ops) + ")"


def implementation(rng, name):
    states = [f"s{j}" for j in range(rng.randint(1, 2))]
    pool = INPUTS + states + ["o0"]

    def expr():
        a, b = rng.choice(pool), rng.choice(pool)
        neg = "!" if rng.random() < 0.4 else ""
        return rng.choice([f"{neg}{a}", f"{a} & {neg}{b}", f"{a} | {neg}{b}", f"{a} xor {b}"])

    lines = [f"MODULE {name}(i0, i1)", "VAR"] + [f"  {v} : boolean;" for v in states + ["o0"]]
    lines.append("ASSIGN")
    for v in states + ["o0"]:
        if rng.random() < 0.7:
            lines.append(f"  init({v}) := {rng.choice(['TRUE', 'FALSE'])};")
        nxt = "{TRUE, FALSE}" if rng.random() < 0.15 else expr()
        lines.append(f"  next({v}) := {nxt};")
    # o1 over the names main also has, as a formula, so that a guarantee
    # can state its definition.
    a, b = rng.choice(INPUTS + ["o0"]), rng.choice(INPUTS + ["o0"])
    o1 = rng.choice([("var", a), ("not", ("var", a)), ("and", ("var", a), ("not", ("var", b))),
                     ("or", ("var", a), ("var", b))])
    lines.append(f"DEFINE o1 := {render(o1, LETTERS)};")
    lines += ["MODULE main", "VAR i0 : boolean; i1 : boolean;",
              f"VAR {name}_inst : {name}(i0, i1);",
              f"DEFINE o0 := {name}_inst.o0; o1 := {name}_inst.o1;"]
    return "\n".join(lines) + "\n", o1


def spec(leaves):
    text = ("COMPONENT system\n  INTERFACE\n    INPUT PORT a: boolean;\n    INPUT PORT b: boolean;\n"
            "  REFINEMENT\n")
    for name, _, _ in leaves:
        text += f"    SUB {name.lower()} : {name};\n"
    for name, _, _ in leaves:
        text += f"    CONNECTION {name.lower()}.i0 := a;\n    CONNECTION {name.lower()}.i1 := b;\n"
    for name, assume, guarantee in leaves:
        text += (f"COMPONENT {name}\n  INTERFACE\n    INPUT PORT i0: boolean;\n"
                 "    INPUT PORT i1: boolean;\n    OUTPUT PORT o0: boolean;\n"
                 "    OUTPUT PORT o1: boolean;\n    CONTRACT k\n"
                 f"      assume: {render(assume, WORDS)};\n"
                 f"      guarantee: {render(guarantee, WORDS)};\n")
    return text


def verdicts(output):
    """Per leaf, the verdicts of the checks in the order they ran."""
    found = {}
    for m in re.finditer(r"Checking implementation of contract (Leaf\d+)\.k \.\.\. (.*?)"
                         r"\[(OK|NOT OK|BOUNDED OK)\]", output, re.S):
        found.setdefault(m.group(1), []).append(m.group(3))
    return found


def main():
    tesk, corebatch = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 12
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)
    leaves = []
    impls = {}
    for j in range(count):
        name = f"Leaf{j}"
        impls[name], o1 = implementation(rng, name)
        assume = ("true",) if rng.random() < 0.2 else temporal(rng, INPUTS)
        guarantee = temporal(rng, INPUTS + OUTPUTS)
        if rng.random() < 0.5:
            # Random guarantees are mostly violated: one that holds by
            # construction (o1's definition), unless a literal of it is
            # flipped, gives both verdicts.
            if rng.random() < 0.4:
                o1 = ("not", o1)
            same = ("and", ("imp", ("var", "o1"), o1), ("imp", o1, ("var", "o1")))
            guarantee = ("or", ("G", same), guarantee)
        elif assume != ("true",) and rng.random() < 0.5:
            # Holds only where the assumption does.
            guarantee = ("or", assume, guarantee)
        leaves.append((name, assume, guarantee))
    failures = 0
    seen = []
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "s.kyv"), "w") as f:
            f.write(spec(leaves))
        commands = []
        first = True
        for name, assume, guarantee in leaves:
            impl = impls[name]
            with open(os.path.join(work, f"{name}.smv"), "w") as f:
                f.write(impl)
            with open(os.path.join(work, f"{name}_ltl.smv"), "w") as f:
                f.write(impl + f"LTLSPEC ({render(assume, LETTERS)}) -> "
                               f"({render(guarantee, LETTERS)})\n")
            read = "-i s.kyv " if first else ""
            first = False
            commands.append(f"tesk_check_implementation {read}-I {name}.smv -c {name} -a bdd")
            commands.append(f"tesk_check_implementation -I {name}.smv -c {name} -a bmc -k 12")
            commands += [f"tesk_check_implementation -I {name}.smv -c {name} -a {engine}"
                         for engine in EXACT]
        with open(os.path.join(work, "run.cmd"), "w") as f:
            f.write("\n".join(commands) + "\nquit\n")
        run = subprocess.run([tesk, "-quiet", "-tesk-discrete-time", "-source", "run.cmd"],
                             cwd=work, capture_output=True, text=True)
        found = verdicts(run.stdout)
        for name, assume, guarantee in leaves:
            batch = subprocess.run([corebatch, "-quiet", f"{name}_ltl.smv"], cwd=work,
                                   capture_output=True, text=True)
            truth = re.findall(r"^-- specification .* is (true|false)$", batch.stdout, re.M)
            got = found.get(name, [])
            case = (f"{name}: assume {render(assume, LETTERS)}; guarantee "
                    f"{render(guarantee, LETTERS)}\n{open(os.path.join(work, name + '.smv')).read()}")
            if len(truth) != 1 or len(got) != 2 + len(EXACT):
                print(f"{case}no verdicts: tesk {got}, batch {truth}\n{batch.stderr}")
                failures += 1
                continue
            holds = truth[0] == "true"
            seen.append(holds)
            if got[0] != ("OK" if holds else "NOT OK"):
                print(f"{case}bdd says {got[0]}, the batch checker says {truth[0]}")
                failures += 1
            if got[1] not in ("BOUNDED OK", "NOT OK") or (got[1] == "NOT OK" and holds):
                print(f"{case}bmc says {got[1]}, the batch checker says {truth[0]}")
                failures += 1
            for engine, verdict in zip(EXACT, got[2:]):
                if verdict != ("OK" if holds else "NOT OK"):
                    print(f"{case}{engine} says {verdict}, the batch checker says {truth[0]}")
                    failures += 1
        if failures and run.stderr:
            print("tesk's errors:\n" + run.stderr)
    if len(set(seen)) < 2:
        print("every contract had the same verdict: the cases test too little")
        failures += 1
    print(f"{count} implementations ({seen.count(True)} satisfy their contract), "
          f"{failures} disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
