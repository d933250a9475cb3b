#!/usr/bin/env python3
"""The all-SAT constraints of the SMT-to-Boolean LTL translation against z3:
for random sets of linear predicates over two or three integer or real
variables, every assignment of the predicate variables is admitted exactly
when z3 finds the predicates with those truth values satisfiable. Also: 20
predicates over 20 distinct variables form 20 groups.

usage: run-allsat-z3.py HRELTLSAT [CASES [SEED]]
Exit status 77 (skipped) when z3 is not installed.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

RELATIONS = {"=": "=", "!=": "distinct", "<": "<", ">": ">", "<=": "<=", ">=": ">="}


def tokens(text):
    return re.findall(r"\d+\.\d+|\d+|[A-Za-z_]\w*|<=|>=|!=|[-+*()<>=]", text)


def to_smt(text, is_real):
    """A printed linear predicate as an SMT-LIB term."""
    toks = tokens(text)
    pos = 0

    def peek():
        return toks[pos] if pos < len(toks) else None

    def take():
        nonlocal pos
        pos += 1
        return toks[pos - 1]

    def atom():
        t = take()
        if t == "(":
            e = expr()
            take()
            return e
        if t == "-":
            return f"(- {atom()})"
        if re.fullmatch(r"\d+", t) and is_real:
            return t + ".0"
        return t

    def product():
        e = atom()
        while peek() == "*":
            take()
            e = f"(* {e} {atom()})"
        return e

    def expr():
        e = product()
        while peek() in ("+", "-"):
            op = take()
            e = f"({op} {e} {product()})"
        return e

    left = expr()
    rel = take()
    right = expr()
    if rel == "!=":
        return f"(distinct {left} {right})"
    return f"({RELATIONS[rel]} {left} {right})"


def predicate(rng, names):
    used = rng.sample(names, rng.randint(1, min(2, len(names))))
    terms = []
    for v in used:
        c = rng.randint(1, 3)
        terms.append(v if c == 1 else f"{c} * {v}")
    lhs = " + ".join(terms)
    return f"{lhs} {rng.choice(list(RELATIONS))} {rng.randint(-2, 4)}"


def run(driver, spec_text, workdir):
    spec = os.path.join(workdir, "spec.hreltl")
    with open(spec, "w") as f:
        f.write(spec_text)
    out = subprocess.run([driver, "--allsat", spec], capture_output=True, text=True,
                         timeout=300)
    if out.returncode != 0:
        raise RuntimeError(out.stdout + out.stderr)
    return out.stdout


def main():
    driver = sys.argv[1]
    cases = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 142)
    if shutil.which("z3") is None:
        print("z3 not installed: skipped")
        return 77
    failures = 0
    with tempfile.TemporaryDirectory() as workdir:
        many = "".join(f"v{i} : integer; " for i in range(20))
        formula = " & ".join(f"G (v{i} > {i})" for i in range(20))
        out = run(driver, f"VAR {many}\nCONSTRAINT {formula}\n", workdir)
        if "groups 20\n" not in out:
            print("20 independent predicates did not make 20 groups:\n" + out)
            failures += 1
        for n in range(cases):
            is_real = n % 2 == 1
            names = ["x", "y", "z"][: rng.randint(2, 3)]
            preds = [predicate(rng, names) for _ in range(rng.randint(2, 5))]
            kind = "real" if is_real else "integer"
            decl = "".join(f"{v} : {kind}; " for v in names)
            body = " & ".join(f"G ({p})" for p in preds)
            out = run(driver, f"VAR {decl}\nCONSTRAINT {body}\n", workdir)
            printed = re.findall(r"^pred (\"[^\"]*\"\d*) (.*)$", out, re.M)
            allows = re.findall(r"^allows ([01]+) ([01])$", out, re.M)
            if len(allows) != 2 ** len(printed):
                print("missing assignments:\n" + out)
                failures += 1
                continue
            sort = "Real" if is_real else "Int"
            script = "".join(f"(declare-const {v} {sort})\n" for v in names)
            smt = [to_smt(p, is_real) for _, p in printed]
            for bits, _ in allows:
                script += "(push)\n"
                for b, term in zip(bits, smt):
                    script += f"(assert {term if b == '1' else f'(not {term})'})\n"
                script += "(check-sat)\n(pop)\n"
            answers = subprocess.run(["z3", "-in"], input=script, capture_output=True,
                                     text=True, timeout=300).stdout.split()
            for (bits, allowed), answer in zip(allows, answers):
                if (allowed == "1") != (answer == "sat"):
                    print(f"{preds} over {kind}: {bits} admitted {allowed}, z3 {answer}")
                    failures += 1
    print(f"{cases} predicate sets, {failures} disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
