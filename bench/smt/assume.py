#!/usr/bin/env python3
"""Turns a random subset of a script's assertions into check-sat-assuming
assumptions, keeping its meaning.

    assume.py SEED < SCRIPT > SCRIPT

Each assertion F taken out becomes a literal assumed by every check of its
scope (a check-sat becomes a check-sat-assuming; a check-sat-assuming gains
the literals):
  - a Boolean constant p declared for it, with (= p F) or (= p (not F))
    asserted in its place and p or (not p) assumed;
  - F itself when it is a literal;
  - an atom over a term-level if-then-else that holds exactly when F does:
    over a number (a constant of the script's Int or Real sort, or a width-1
    bit-vector), or over an array of the script, read where a fresh element
    k was written: (distinct (select (ite F a (store a i k)) i) k) holds
    exactly when F does and a[i] is not k, and k occurs nowhere else;
  - the last two, half of the time, named with :named at their first check
    (z3 keeps the name to that check: later checks assume the term unnamed).
The answers of the script do not change; the solver must give an assumption's
terms every step of preprocessing an assertion's terms get.
"""
import importlib.util
import os
import random
import sys

_spec = importlib.util.spec_from_file_location(
    "z3_check_models", os.path.join(os.path.dirname(os.path.abspath(__file__)), "z3-check-models.py"))
_models = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_models)
sexprs, parse, show, head = _models.sexprs, _models.parse, _models.show, _models.head


BOOLEAN_HEADS = ("and", "or", "=>", "xor", "not", "ite", "!", "true", "false")


def is_literal(tree, bools):
    """Whether the reader keeps tree as one atom or its negation: a Boolean
    constant, or a comparison of two non-Boolean terms (equalities of
    formulas become equivalences, distinct of three terms a conjunction)."""
    if isinstance(tree, list) and tree and tree[0] == "not":
        tree = tree[1]
    if isinstance(tree, str):
        return tree in bools
    if not tree or tree[0] not in ("=", "distinct", "<=", "<", ">=", ">") or len(tree) != 3:
        return False

    def formula(x):
        return x in bools if isinstance(x, str) else x[0] in BOOLEAN_HEADS + (
            "=", "distinct", "<=", "<", ">=", ">")
    return not any(formula(x) for x in tree[1:])


def main():
    rng = random.Random(int(sys.argv[1]))
    cmds = sexprs(sys.stdin.read())
    numbers, arrays, by_sort, bools = [], [], {}, set()
    for c in cmds:
        if head(c) in ("declare-fun", "declare-const"):
            tree = parse(c)
            if head(c) == "declare-fun" and tree[2] != []:
                continue
            name, sort = tree[1], tree[-1]
            by_sort.setdefault(show(sort), []).append(name)
            if sort == "Bool":
                bools.add(name)
            elif sort in ("Int", "Real"):
                numbers.append((name, sort))
            elif isinstance(sort, list) and sort[0] == "Array":
                arrays.append((name, show(sort[1]), show(sort[2])))
    logic = next((parse(c)[1] for c in cmds if head(c) == "set-logic"), "")
    bits = "BV" in logic
    fresh = 0

    def new_name(prefix):
        nonlocal fresh
        fresh += 1
        return f"{prefix}{fresh}"

    def number_atom(f):
        if bits and (not numbers or rng.random() < 0.5):
            one, zero = "(_ bv1 1)", "(_ bv0 1)"
            return rng.choice([f"(= (ite {f} {one} {zero}) {one})",
                               f"(not (= (ite {f} {zero} {one}) {one}))"])
        x, sort = rng.choice(numbers)
        zero, one, two = ("0", "1", "2") if sort == "Int" else ("0.0", "1.0", "2.0")
        return rng.choice([
            f"(> (ite {f} {one} {zero}) {zero})",
            f"(not (= (ite {f} {zero} {one}) {one}))",
            f"(<= (+ (ite {f} {zero} {two}) {x}) (+ {x} {one}))",
            f"(= (ite {f} {x} (+ {x} {one})) {x})",
            f"(<= (- {x} (ite {f} {x} (- {x} {one}))) {zero})",
        ])

    def array_atom(f):
        a, index_sort, element_sort = rng.choice(arrays)
        indices = by_sort.get(index_sort, [])
        index = rng.choice(indices) if indices else ("0" if index_sort == "Int" else None)
        if index is None:
            return None
        k = new_name("k_")
        decls.append(f"(declare-fun {k} () {element_sort})")
        return f"(distinct (select (ite {f} {a} (store {a} {index} {k})) {index}) {k})"

    # The fresh constants are declared before the script's first command
    # that is not a declaration, outside every scope.
    scopes, out, decls = [[]], [], []
    for c in cmds:
        h = head(c)
        if h == "assert" and rng.random() < 0.4:
            f = c[len("(assert"):-1].strip()
            forms = ["constant"]
            if is_literal(parse(f), bools):
                forms.append("plain")
            if numbers or bits:
                forms += ["number", "number"]
            if arrays:
                forms += ["array", "array"]
            form = rng.choice(forms)
            lit = None
            if form == "number":
                lit = number_atom(f)
            elif form == "array":
                lit = array_atom(f)
            elif form == "plain":
                lit = f
            # A name is given once: later checks assume the term unnamed.
            later = lit
            if lit is not None and form != "plain" and rng.random() < 0.5:
                lit = f"(! {lit} :named {new_name('a_')})"
            if lit is None:
                p = new_name("p_")
                decls.append(f"(declare-fun {p} () Bool)")
                negated = rng.random() < 0.5
                out.append(f"(assert (= {p} {f'(not {f})' if negated else f}))")
                lit = later = f"(not {p})" if negated else p
            scopes[-1].append([lit, later])
            continue
        if h == "push":
            scopes += [[] for _ in range(int(c[5:-1].strip() or 1))]
        elif h == "pop":
            del scopes[len(scopes) - int(c[4:-1].strip() or 1):]
        lits = []
        if h in ("check-sat", "check-sat-assuming"):
            for scope in scopes:
                for entry in scope:
                    lits.append(entry[0])
                    entry[0] = entry[1]
        if h == "check-sat" and lits:
            c = f"(check-sat-assuming ({' '.join(lits)}))"
        elif h == "check-sat-assuming" and lits:
            inner = c[len("(check-sat-assuming"):-1].strip()[1:-1]
            c = f"(check-sat-assuming ({inner} {' '.join(lits)}))"
        out.append(c)
    first = next((n for n, c in enumerate(out)
                  if head(c) not in ("set-logic", "set-info", "declare-sort", "declare-fun")),
                 len(out))
    print("\n".join(out[:first] + decls + out[first:]))


if __name__ == "__main__":
    main()
