#!/usr/bin/env python3
"""Has z3 check every model the SMT-LIB 2 driver prints for a script.

    z3-check-models.py [--answers FILE] [--limit S] DRIVER SCRIPT [DRIVER-ARG]...

Runs the driver once for its answers (or reads them from FILE, the output
of a run with the same arguments the caller made already), then again with a get-value after
every check it answered sat, asking for every constant and every function
application in the assertions in scope (so the values decide every atom;
the applications are the function tables the model needs). The second run
has --values-apart: a get-value answered in the driver's own process makes
terms (those it reads and the values it prints), whose ids steer every
later search elsewhere, so the models after the first would be those of
another search than the plain run's. Answered from a copy of the process,
the get-values leave the run as the plain one: its answers must be the
plain run's (a check that differs is failed), and the values are those of
the models the plain run found. For each reply,
z3 gets the declarations, the values as equalities, abstract values
(as @k S) as pairwise distinct fresh constants of S, and the assertions in
scope at that check (assumptions included): the values must be consistent
with them (sat) and must force them (with the negated conjunction: unsat).
Every abstract value, @ followed by any name, is an element of its own.
z3 4.8 finds some different ground stores over constant arrays with small
bit-vector indices equal: a check with such constants that z3 fails is
settled by boolector, or by z3 itself, on the same check with its lets
expanded and every constant array over an index of at most 8 bits declared
and defined cell by cell (constarrays.py); one settled so is reported as a
z3 fault, not failed. A check with no such array is not asked again.
Each question to z3 has S seconds (300 by default), and so has the
driver's run (killed there: a failure). A question z3 leaves undecided
(killed at the limit, or "unknown") is no verdict on the model: the check is
"z3 unsure", printed, and not failed.
Prints one line per failed or unsure model; exit status 1 on any failure,
3 when z3 was unsure of some model and none failed, 77 without z3, 0
otherwise.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [here, os.path.join(here, "..", "..", "tests", "drivers")]
from constarrays import ConstArrays, without_names  # noqa: E402
from z3session import Z3Session  # noqa: E402


def sexprs(text):
    """Top-level s-expressions of a script, as strings."""
    out, depth, start, i = [], 0, None, 0
    while i < len(text):
        c = text[i]
        if c == ";":
            while i < len(text) and text[i] != "\n":
                i += 1
            continue
        if c == "|":
            i = text.index("|", i + 1)
        elif c == "(":
            if depth == 0:
                start = i
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                out.append(text[start:i + 1])
        i += 1
    return out


def items(text):
    """The top-level items of a list's contents: atoms and s-expressions."""
    out, depth, start = [], 0, None
    for i, c in enumerate(text + " "):
        if depth == 0 and start is not None and c in " \t\n()" and text[start] != "(":
            out.append(text[start:i])
            start = None
        if c == "(":
            if depth == 0:
                start = i
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                out.append(text[start:i + 1])
                start = None
        elif depth == 0 and start is None and not c.isspace():
            start = i
    return out


def head(cmd):
    return cmd[1:].split(None, 1)[0].rstrip(")")


def run(args, text):
    return subprocess.run(args, input=text, capture_output=True, text=True).stdout


# Seconds for each question to z3 and for the driver's run (--limit). A
# model's check is small: the limit only keeps a stuck z3 from holding the
# test until its own time-out.
limit = 300


def z3_answers(z3, scripts):
    """z3's output for each script, all read by one process, each from a
    reset (tests/drivers/z3session.py)."""
    return [z3.ask(s, limit) for s in scripts]


def settled(query, expected, z3):
    """Which second opinion gives the expected answer to a check with
    constant arrays that z3 answered otherwise, or None."""
    if "(as const" not in query:
        return None
    arrays = ConstArrays()
    # The cells go after the declarations, outside every let: a constant
    # array over a let-bound element is rewritten only with the let expanded.
    lines = [arrays.rewrite(show(without_lets(parse(line))) if "(let " in line else line)
             for line in query.split("\n")[1:]]
    if not arrays.decls:
        # The same check again is no second opinion.
        return None
    rewritten = "\n".join(arrays.placed(["(set-logic ALL)"] + lines))
    if shutil.which("boolector") is not None:
        # boolector reads no arrays of arrays nor abstract values: then it
        # answers nothing that counts.
        text = without_names(rewritten).replace("(set-logic ALL)", "(set-logic QF_AUFBV)")
        out = subprocess.run(["boolector"], input=text, capture_output=True,
                             text=True).stdout.split()
        if out[-1:] == [expected]:
            return "boolector agrees"
    if z3.ask(rewritten, limit).strip() == expected:
        return "z3 without constant arrays agrees"
    return None


def parse(text):
    """One s-expression as nested lists of atoms."""
    tokens = re.findall(r"\(|\)|\|[^|]*\||[^\s()]+", text)
    stack = [[]]
    for t in tokens:
        if t == "(":
            stack.append([])
        elif t == ")":
            done = stack.pop()
            stack[-1].append(done)
        else:
            stack[-1].append(t)
    return stack[0][0]


def show(tree):
    return tree if isinstance(tree, str) else "(" + " ".join(show(x) for x in tree) + ")"


def is_numeral(tree):
    if isinstance(tree, str):
        return tree.replace(".", "", 1).isdigit()
    return len(tree) >= 2 and tree[0] in ("-", "/") and all(is_numeral(x) for x in tree[1:])


def substitute(tree, env):
    """tree with the let-bound names of env replaced by their terms."""
    if isinstance(tree, str):
        return env.get(tree, tree)
    return [substitute(x, env) for x in tree]


def without_lets(tree, env=None):
    """tree with every let replaced by its body, the bound names by their
    terms."""
    env = env or {}
    if isinstance(tree, str):
        return env.get(tree, tree)
    if tree and tree[0] == "let" and len(tree) == 3:
        inner = dict(env)
        for name, term in tree[1]:
            inner[name] = without_lets(term, env)
        return without_lets(tree[2], inner)
    return [without_lets(x, env) for x in tree]


def applications(tree, functions, out, env=None):
    """Every application of a declared function inside tree, as text, and
    every quotient or remainder by a term that is not a numeral other than
    0: by zero its value is a function of the dividend that the model
    chooses. Inside a let the bound names are replaced by their terms, so
    that a get-value outside the let can ask for the application."""
    if isinstance(tree, str):
        return
    env = env or {}
    if tree and tree[0] == "let" and len(tree) == 3:
        inner = dict(env)
        for binding in tree[1]:
            applications(binding[1], functions, out, env)
            inner[binding[0]] = substitute(binding[1], env)
        applications(tree[2], functions, out, inner)
        return
    if tree and isinstance(tree[0], str) and tree[0] in functions:
        out.add(show(substitute(tree, env)))
    if (tree and tree[0] in ("/", "div", "mod") and len(tree) == 3 and
            (not is_numeral(tree[2]) or tree[2] in ("0", "0.0"))):
        out.add(show(substitute(tree, env)))
    for x in tree[1:] if tree and isinstance(tree[0], str) else tree:
        applications(x, functions, out, env)


def main():
    if shutil.which("z3") is None:
        print("z3 not found: skipped")
        return 77
    args = sys.argv[1:]
    given = None
    if args[:1] == ["--answers"]:
        given, args = args[1], args[2:]
    if args[:1] == ["--limit"]:
        global limit
        limit, args = float(args[1]), args[2:]
    driver, script, opts = args[0], args[1], args[2:]
    cmds = sexprs(open(script).read())
    # The answers alone: the script's own get-values print between them.
    # Run here, those answer from a copy of the process too, as the second
    # run's (which has them not) would have to for the searches to match.
    if given is None:
        answers = run([driver, "--values-apart"] + opts + [script], "")
    else:
        answers = open(given).read()
    answers = [w for w in items(answers) if w in ("sat", "unsat", "unknown")]
    checks = [i for i, c in enumerate(cmds) if head(c) in ("check-sat", "check-sat-assuming")]
    if len(answers) < len(checks):
        print(f"{script}: driver gave {len(answers)} answers for {len(checks)} checks")
        return 1
    constants, functions = [], set()
    for c in cmds:
        if head(c) == "declare-const":
            constants.append(parse(c)[1])
        elif head(c) == "declare-fun":
            tree = parse(c)
            if tree[2] == []:
                constants.append(tree[1])
            else:
                functions.add(tree[1])

    # The terms whose values each model must give: every constant and every
    # application in the assertions and assumptions in scope, so that the
    # values decide every atom.
    queries, scopes = {}, [[]]
    for i, c in enumerate(cmds):
        h = head(c)
        if h == "assert":
            scopes[-1].append(c[len("(assert"):-1].strip())
        elif h == "push":
            scopes += [[] for _ in range(int(c[5:-1] or 1))]
        elif h == "pop":
            del scopes[len(scopes) - int(c[4:-1] or 1):]
        elif h == "reset-assertions":
            # Every scope goes, the first level's assertions too: a check
            # after it answers for the later assertions alone.
            scopes = [[]]
        elif i in checks:
            scope = [a for s in scopes for a in s]
            if h == "check-sat-assuming":
                scope += items(c[len("(check-sat-assuming"):-1].strip()[1:-1])
            apps = set()
            for a in scope:
                applications(parse(a), functions, apps)
            queries[i] = (scope, constants + sorted(apps))

    with_values = []
    for i, c in enumerate(cmds):
        # The script's own queries would interleave their replies with ours.
        if head(c) not in ("get-value", "get-model", "echo"):
            with_values.append(c)
        if i in checks and answers[checks.index(i)] == "sat":
            with_values.append(f"(get-value ({' '.join(queries[i][1])}))")
    with tempfile.NamedTemporaryFile("w", suffix=".smt2", delete=False) as tmp:
        tmp.write("\n".join(with_values) + "\n")
    try:
        out = subprocess.run([driver, "--values-apart"] + opts + [tmp.name], capture_output=True,
                             text=True, timeout=limit).stdout
    except subprocess.TimeoutExpired:
        print(f"{script}: the run with values timed out after {limit:g} s")
        return 1
    finally:
        os.unlink(tmp.name)
    replies = sexprs(out)
    # A search with a limit (--timeout) may stop where the first run did
    # not: a check the second run leaves unknown, and every one after it (a
    # get-value there ends the run), has no values to check.
    again = [w for w in items(out) if w in ("sat", "unsat", "unknown")]
    bad, unsure, reply_index = 0, 0, 0
    if "--timeout" not in opts and again[:len(checks)] != answers[:len(checks)]:
        # The same search must find the same answers; another one would
        # give models the plain run never had.
        print(f"{script}: the run with values answered {' '.join(again)}, the plain run "
              f"{' '.join(answers[:len(checks)])}")
        bad += 1
    # Every model's two questions go to one z3 process, after the loop.
    asked = []
    decls = [c for c in cmds if head(c) in ("declare-sort", "declare-fun", "declare-const")]
    for i in checks:
        if answers[checks.index(i)] != "sat":
            continue
        where = f"{script}: check {checks.index(i) + 1}"
        k = checks.index(i)
        if "--timeout" in opts and (k >= len(again) or again[k] == "unknown" or
                                    "unknown" in again[:k]):
            continue
        if reply_index >= len(replies):
            asked.append((where, None, None))
            continue
        reply = replies[reply_index]
        reply_index += 1
        scope = queries[i][0]
        abstract = sorted(set(re.findall(r"\(as (@[^\s()|]+) (\|?[^|)\s]+\|?)\)", reply)))
        fresh = {f"(as {v} {s})": f"|abs{v[1:]}_{s.strip('|')}|" for v, s in abstract}
        eqs = []
        for pair in sexprs(reply[1:-1]):
            term, value = split_pair(pair)
            for a, n in fresh.items():
                value = value.replace(a, n)
            eqs.append(f"(= {term} {value})")
        # Array values (constant arrays, stores) and arithmetic need more
        # than QF_UF.
        lines = ["(set-logic ALL)"] + decls
        by_sort = {}
        for v, s in abstract:
            lines.append(f"(declare-fun {fresh[f'(as {v} {s})']} () {s})")
            by_sort.setdefault(s, []).append(fresh[f"(as {v} {s})"])
        for names in by_sort.values():
            if len(names) > 1:
                lines.append(f"(assert (distinct {' '.join(names)}))")
        lines += [f"(assert {e})" for e in eqs]
        conj = "(and true " + " ".join(scope) + ")"
        asked.append((where, "\n".join(lines + [f"(assert {conj})", "(check-sat)"]),
                      "\n".join(lines + [f"(assert (not {conj}))", "(check-sat)"])))
    z3 = Z3Session("z3")
    replies = iter(z3_answers(z3, [q for _, consistent, forced in asked if consistent
                                   for q in (consistent, forced)]))
    for where, consistent_query, forced_query in asked:
        if consistent_query is None:
            print(f"{where}: no values printed")
            bad += 1
            continue
        consistent, forced = next(replies).strip(), next(replies).strip()
        if consistent in ("", "unknown") or (consistent == "sat" and
                                             forced in ("", "unknown")):
            # Killed at the limit (nothing printed) or "unknown"; an error
            # (a value z3 cannot read) is a failure below.
            print(f"{where}: z3 unsure (z3: {consistent or 'time-out'}"
                  f"{'' if consistent != 'sat' else ', ' + (forced or 'time-out')})")
            unsure += 1
            continue
        if consistent != "sat":
            failure, query, expected = "values inconsistent with the assertions", \
                consistent_query, "sat"
            answer = consistent
        elif forced != "unsat":
            failure, query, expected = "values do not force the assertions", forced_query, \
                "unsat"
            answer = forced
        else:
            continue
        settler = settled(query, expected, z3)
        if settler is not None:
            print(f"{where}: z3 fault ({settler}): {failure} (z3: {answer})")
            continue
        print(f"{where}: {failure} (z3: {answer})")
        bad += 1
    return 1 if bad else 3 if unsure else 0


def split_pair(pair):
    """(term value) -> term, value"""
    inner = pair[1:-1].strip()
    if inner.startswith("("):
        parts = sexprs(inner)
        term = parts[0]
        return term, inner[len(term):].strip()
    term, value = inner.split(None, 1)
    return term, value.strip()


if __name__ == "__main__":
    sys.exit(main())
