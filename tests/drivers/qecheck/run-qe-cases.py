#!/usr/bin/env python3
"""qecheck on problems whose answers are known by construction, and on
the errors a problem file can hold.

Each row: a problem text, the engine arguments, the expected exit status,
the expected standard output (None: not compared) and a text the standard
error must hold (None: must be empty of errors).

    run-qe-cases.py QECHECK
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import served  # noqa: E402

REALS = "VAR x : real;\nVAR y : real;\nVAR b : boolean;\n"
INTS = "VAR n : integer;\nVAR m : integer;\nVAR b : boolean;\n"
SOLVER_CORES = [["-e", "structural", "-L", "ACEGLP"], ["-e", "structural", "-L", "EL"],
                ["-e", "brox", "-a", "lw"]]
BOOLEAN_ENGINES = [["-e", "hybrid"],
                   ["-e", "hybrid", "-o", "qe.hybrid.partitioning_enabled=1", "-o",
                    "qe.hybrid.backjumping_enabled=1"], ["-e", "brox"], ["-e", "structural"],
                   ["-e", "structural", "-L", "H"], ["-e", "structural", "-L", "AP"]]

CASES = [
    # exists x. (x > 0 & y > x) is y > 0 with the solver cores; the hybrid
    # core keeps Boolean variables only, so there it is TRUE.
    ("positive", REALS + "ABSTRACT exists x : (x > 0 & y > x);\n", SOLVER_CORES, 0, "!(y <= 0)",
     None),
    ("positive-hybrid", REALS + "ABSTRACT exists x : (x > 0 & y > x);\n",
     [["-e", "structural"], ["-e", "hybrid"]], 0, "TRUE", None),
    # Contradicting theory atoms leave nothing, whatever the engine.
    ("contradiction", REALS + "ABSTRACT exists x : (b & x < 0 & x > 1);\n",
     BOOLEAN_ENGINES + SOLVER_CORES, 0, "FALSE", None),
    # b | x < 0 keeps the branch b = FALSE through x < 0.
    ("keep-branch", REALS + "ABSTRACT exists x : (b | x < 0);\n",
     [e for e in BOOLEAN_ENGINES if e != ["-e", "brox"]], 0, "TRUE", None),
    # Enumeration gives one cube per model.
    ("keep-branch-cubes", REALS + "ABSTRACT exists x : (b | x < 0);\n", [["-e", "brox"]], 0,
     "(!b | b)", None),
    # Only the free Boolean survives.
    ("free-boolean", REALS + "ABSTRACT exists x : (b & x > 3);\n", BOOLEAN_ENGINES, 0, "b", None),
    # A formula without quantifiers comes back simplified.
    ("quantifier-free", REALS + "ABSTRACT b & TRUE;\n", [["-e", "structural"]], 0, "b", None),
    # The same quantified sub-formula twice, and a negated quantifier.
    ("twice", REALS + "ABSTRACT (exists x : (b & x > 0)) & !(exists x : (b & x > 0));\n",
     [["-e", "structural"], ["-e", "structural", "-L", "ACEGLP"]], 0, "FALSE", None),
    ("negated", REALS + "ABSTRACT !(exists x : (x > y & x < y));\n",
     [["-e", "structural"], ["-e", "structural", "-L", "ACEGLP"]], 0, "TRUE", None),
    # Inlining removes a defined quantified variable: exists x. (x = y + 1
    # & x > 2) is y + 1 > 2.
    ("inlined", REALS + "ABSTRACT exists x : (x = y + 1 & x > 2);\n",
     [["-e", "structural", "-L", "ACEGLP"]], 0, "y + 1 > 2", None),
    # An integer equality without integer solution folds to FALSE: the
    # Boolean cores must not take it as a consistent theory atom, nor the
    # backjumping walk, which asserts the whole formula first, as a
    # consistent background.
    ("no-integer-solution", INTS + "ABSTRACT exists n : (b & 2 * n = 1);\n", BOOLEAN_ENGINES, 0,
     "FALSE", None),
    # Integers: exists n. (2 * n = m) says that m is even.
    ("even", INTS + "ABSTRACT exists n : (2 * n = m);\n", [["-e", "brox", "-a", "lw"]], 0,
     "m mod 2 = 0", None),
    # An inner quantifier is eliminated before the outer one.
    ("nested", REALS + "ABSTRACT exists x : (b & exists y : y > x);\n",
     [["-e", "structural"], ["-e", "structural", "-L", "ACEGLP"]], 0, "b", None),
    # Errors: a syntax error names its line; predicates and mirrors are
    # refused; an ill-typed formula is refused.
    ("syntax", REALS + "ABSTRACT\nexists x : (x >\n);\n", [["-e", "brox"]], 1, "",
     "line 6: at token \")\": syntax error"),
    ("illegal-character", REALS + "ABSTRACT\nx ^ y;\n", [["-e", "brox"]], 1, "",
     "line 5: illegal character : \"^\""),
    ("directive", REALS + "# 12\nABSTRACT\n(x >\n);\n", [["-e", "brox"]], 1, "",
     "line 14: at token \")\": syntax error"),
    ("predicates", REALS + "PRED x > 0;\nABSTRACT TRUE;\n", [["-e", "brox"]], 1, "",
     "Cannot declare predicates."),
    ("mirrors", REALS + "MIRROR x;\nABSTRACT TRUE;\n", [["-e", "brox"]], 1, "",
     "Cannot declare mirrors."),
    ("ill-typed", REALS + "ABSTRACT exists x : (x + 1);\n", [["-e", "brox"]], 1, "",
     "Invalid formula."),
    # A formula kind an engine does not take fails with an error, not with
    # the process-ending stop.
    ("nested-hybrid", REALS + "ABSTRACT exists x : (b & exists y : y > x);\n",
     [["-e", "hybrid"]], 1, "", "Error"),
    # Enumeration projects on Boolean atoms: a free real variable makes it
    # fail, and the failure fails the command.
    ("enumeration-real", REALS + "ABSTRACT exists x : (x > 0 & y > x);\n", [["-e", "brox"]], 1,
     "", "Error: the enumeration of the models failed"),
]


def main():
    qecheck = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, text, engines, status, out, err in CASES:
            path = os.path.join(tmp, name + ".aprob")
            with open(path, "w") as f:
                f.write(text)
            for engine in engines:
                run = served.run([qecheck, path] + engine)
                label = "%s %s" % (name, " ".join(engine))
                problems = []
                if run.returncode != status:
                    problems.append("exit %d, expected %d" % (run.returncode, status))
                if out is not None and run.stdout.strip() != out:
                    problems.append("output %r, expected %r" % (run.stdout.strip(), out))
                if err is None and run.stderr.strip():
                    problems.append("unexpected errors %r" % run.stderr)
                if err is not None and err not in run.stderr:
                    problems.append("errors %r lack %r" % (run.stderr, err))
                if problems:
                    failures += 1
                    print("%s: %s" % (label, "; ".join(problems)))
    print("%d failures" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
