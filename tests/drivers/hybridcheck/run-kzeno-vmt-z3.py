#!/usr/bin/env python3
"""The k-zeno transition system written by hybridcheck -w, checked by z3.

    run-kzeno-vmt-z3.py HYBRIDCHECK MODEL DEPTH

The file must parse in z3, and its unrolling to DEPTH must reach a state
where the tank's level t.x exceeds 5 (G (t.x <= 5) is violated) and none
where it exceeds 10 (G (t.x <= 10) holds). Skipped (77) without z3.
"""
import os
import shutil
import subprocess
import sys
import tempfile


def parse(text):
    """S-expressions of the text, as nested lists of atoms."""
    tokens = text.replace("(", " ( ").replace(")", " ) ").split()
    stack = [[]]
    for tok in tokens:
        if tok == "(":
            stack.append([])
        elif tok == ")":
            done = stack.pop()
            stack[-1].append(done)
        else:
            stack[-1].append(tok)
    return stack[0]


def show(e):
    return e if isinstance(e, str) else "(" + " ".join(show(x) for x in e) + ")"


def strip(e, attrs):
    """Annotations removed; attrs collects (attribute, value, term)."""
    if isinstance(e, str):
        return e
    if e and e[0] == "!":
        term = strip(e[1], attrs)
        for i in range(2, len(e), 2):
            attrs.append((e[i], e[i + 1] if i + 1 < len(e) else None, term))
        return term
    return [strip(x, attrs) for x in e]


def at(e, step):
    """The formula at a step: __AT0 names at step, __AT1 at step + 1."""
    if isinstance(e, str):
        if e.endswith("__AT0"):
            return f"{e[:-5]}__S{step}"
        if e.endswith("__AT1"):
            return f"{e[:-5]}__S{step + 1}"
        if e.startswith(".def_"):
            return f"{e}_{step}"
        return e
    return [at(x, step) for x in e]


def z3_answer(script):
    run = subprocess.run(["z3", "-in"], input=script, capture_output=True, text=True, timeout=300)
    return run.stdout.strip().splitlines()


def main():
    hybridcheck, model, depth = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if shutil.which("z3") is None:
        sys.exit(77)
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "tank.smt2")
        run = subprocess.run([hybridcheck, "-a", "kzeno", "-t", "merged", "-w", path, model],
                             capture_output=True, text=True, timeout=300)
        if run.returncode != 0:
            sys.exit(f"hybridcheck failed:\n{run.stderr}")
        text = open(path).read()
    # The file as written parses.
    if z3_answer(text + "\n(check-sat)\n") != ["sat"]:
        sys.exit("z3 does not take the file")
    decls, defs, attrs = [], [], []
    for form in parse(text):
        if form[0] == "declare-fun":
            decls.append(form)
        elif form[0] == "define-fun":
            defs.append([form[0], form[1], form[2], form[3], strip(form[4], attrs)])
    init = [t for a, v, t in attrs if a == ":init" and v == "true"]
    trans = [t for a, v, t in attrs if a == ":trans" and v == "true"]
    if not init or not trans:
        sys.exit("no :init or :trans formula")
    base = sorted({d[1][:-5] for d in decls if d[1].endswith(("__AT0", "__AT1"))})
    sorts = {d[1][:-5]: d[3] for d in decls}

    def unrolling(goal):
        lines = []
        for step in range(depth + 1):
            lines += [f"(declare-fun {b}__S{step} () {sorts[b]})" for b in base]
        for step in range(depth):
            lines += [show(at(d, step)) for d in defs]
        lines += [f"(assert {show(at(f, 0))})" for f in init]
        lines += [f"(assert {show(at(f, s))})" for s in range(depth) for f in trans]
        reach = " ".join(f"(> t.x__S{s} {goal}.0)" for s in range(depth + 1))
        lines.append(f"(assert (or {reach}))")
        return "\n".join(lines) + "\n(check-sat)\n"

    failed = False
    if z3_answer(unrolling(5)) != ["sat"]:
        print("the unrolling does not reach t.x > 5")
        failed = True
    if z3_answer(unrolling(10)) != ["unsat"]:
        print("the unrolling reaches t.x > 10")
        failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
