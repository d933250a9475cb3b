#!/usr/bin/env python3
"""The SMT-LIB 2 driver must answer a problem alike however often one
process has solved it before.

    repeat-blocks.py DRIVER [COUNT] [FIRST-SEED] [--family F]... [--limit S] [--keep DIR]

Each seed gives one generated script (round robin over the families: lra
and lia from gen-lra.py and gen-lia.py, nra and nia from gen-nra.py, arr
from gen-arr.py over QF_AX, QF_ALIA and QF_AUFLIA in each of its kinds, nrat, made here:
polynomial constraints over two or three reals with exp, sin and pi, and
the generators diff-z3 draws from: bv from gen-bv.py, plain and with
--uf, --chains and --congruence by turns; fp from gen-fp.py, plain, --bvfp
and --intervals; uf from gen-uf.py; idl from gen-lia.py's idl and jobshop
kinds; mix from gen-mix.py, plain, --bv and --const-terms). Its
body (what follows set-logic and set-option, without get-value, get-model
and the like) is wrapped in (push 1) ... (pop 1) and the block written
three times into one script. The driver runs the plain script and the
repeated one: every block must give the plain script's answers, an
unknown or a time-out against a decided answer included. Prints one line
per difference and a summary; exit 1 on any. With --keep the repeated
script of every difference is written to DIR as SEED.smt2.

Seeds 4555201 to 4555400 (release build, --limit 10) in each family but
nra (4555201 to 4555300, --limit 5): lra 703 checks, lia 711, nia 590,
arr 336 and nra 135 (54 scripts past the limit), no difference. nrat: 694
checks, 17 scripts differ, never sat against unsat. Seven answer unknown
at level 0 and decide in a scope of their own, every block alike
(4555206, 4555295, 4555368, 4555382, 4555383, 4555396, 4555399); the
others differ from block to block: the same problem, solved again in one
process, goes unknown (4555203, 4555208 and 4555237 unsat or sat, then
unknown twice; 4555216, 4555232, 4555233, 4555234, 4555248, 4555342,
4555381). The transcendental check keeps the secant points it drew for
an exp or sin term after the term goes with its scope, and the next check
draws its secants towards them; dropped with the term, the first three
decide alike and the others still differ. Open.

nrat again, seeds 4555201 to 4555400 and 4558101 to 4558300 (release
build, --limit 20): 694 and 704 checks. Of the block-to-block
differences above none is left; the scripts that differ answer unknown in
the plain script where a scope of their own decides (the simplex
eliminates the variables nothing bounds when it starts at the first check,
and nothing when a push starts it, so the searches part from the first
model), and a few (4558201, 4558257) differ from block to block with the
transcendental solver's state the same at each block's start: the search's
random decisions and the linear solver's numbering run on from one block
to the next. 6 and 13 scripts differed, 32 and 31 plain checks answered
unknown; reading the model's point with the problem's own literals only
(a literal of an atom that only lemmas hold, left on the wrong side, had
kept every model from it), 2 and 9 differ and 23 and 24 answer unknown,
no decided answer changed and every new sat has a point meeting each
assertion by a margin.

Seeds 4556901 to 4557100 (release build, --limit 10) over --family bv,
fp, uf, idl and mix by turns (40 scripts each): 744 checks, no
difference, none skipped.

Seeds 4557101 to 4558080 (release build, --limit 10) over every family but
nrat, one family to a run: 4557961 to 4558080 (12 scripts a family) and
4557101 to 4557340 (20 scripts a run, arr, bv and mix twice) in the default
options, and 4557961 to 4558080 again with the driver given
dpll.preprocessor.mode 1 and 2, shallow_incrementality=true, both,
preprocessor.toplevel_propagation=false (9 families each),
unsat_core_generation=2 (lra, lia, arr, uf, idl, mix),
theory.interface_eq_policy=0 (arr, mix, uf), theory.bv.eager=false,
theory.bv.bit_blast_mode=1 and theory.arr.lazy_lemmas=true (bv or arr, and
mix): 1080 scripts, 3714 checks; 40 more on the sanitizer build
(4557641-4557660 and 4557961-4557980, --limit 60, 154 checks). No
difference; 4 skipped at the limit (fp and nra).

Seeds 4559361 to 4559372 (release build, --limit 10) in every family, in
the default options and with the driver given dpll.preprocessor.mode 1
and 2, shallow_incrementality=true, preprocessor.toplevel_propagation=false,
unsat_core_generation=2, preprocessor.simplification=0 and
dpll.restart_strategy=1 (three families each): 384 scripts, 1287 checks;
10 more on the sanitizer build (4558901-4558910, --limit 60, 28 checks).
No difference; 13 skipped at the limit (nra, and one on the sanitizer
build).
"""
import argparse
import os
import random
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FAMILIES = ["lra", "lia", "nra", "nia", "arr", "nrat", "bv", "fp", "uf", "idl", "mix"]
ARRAY_LOGICS = ["QF_AX", "QF_ALIA", "QF_AUFLIA"]
ARRAY_KINDS = ["chain", "swap", "ext", "const", "nested", "pushpop", "mixed"]
# Commands whose output is no answer of a check (models may differ).
DROPPED = re.compile(r"\((?:get-\w+|echo|exit)\b")


def num(v):
    text = f"{abs(v)}"
    return f"(- {text})" if v < 0 else text


def nrat_script(rng):
    """Constraints over two or three reals mixing products with exp, sin and
    pi; most hold at a hidden point, so both answers occur, and push and
    pop scopes check more of them."""
    names = [f"x{i}" for i in range(rng.randint(2, 3))]
    point = {v: round(rng.uniform(-2, 2), 1) for v in names}

    def term():
        v, w = rng.choice(names), rng.choice(names)
        return rng.choice([f"(exp {v})", f"(sin {v})", f"(* {v} {w})", f"(sin (+ {v} pi))",
                           f"(* pi {v})", f"(exp (* {num(rng.choice([-1, 2]))} {v}))",
                           f"(* (exp {v}) (sin {w}))", f"(+ {v} {w})", v])

    def atom():
        terms = [term() for _ in range(rng.randint(1, 2))]
        lhs = terms[0] if len(terms) == 1 else f"(+ {' '.join(terms)})"
        c = round(rng.uniform(-3, 3), 1)
        return f"({rng.choice(['<', '>', '<=', '>='])} {lhs} {num(c)})"

    lines = ["(set-logic QF_NRAT)"] + [f"(declare-fun {v} () Real)" for v in names]
    for v in names:
        lines.append(f"(assert (< {num(point[v] - 1)} {v} {num(point[v] + 1)}))")
    for _ in range(rng.randint(1, 3)):
        lines.append(f"(assert {atom()})")
    lines.append("(check-sat)")
    for _ in range(rng.randint(1, 2)):
        lines.append("(push 1)")
        for _ in range(rng.randint(1, 2)):
            a = atom()
            lines.append(f"(assert (or {a} {atom()}))" if rng.random() < 0.3 else f"(assert {a})")
        lines += ["(check-sat)", "(pop 1)"]
    lines.append("(check-sat)")
    return "\n".join(lines) + "\n"


def generate(family, seed):
    rng = random.Random(seed)
    if family == "nrat":
        return nrat_script(rng)
    gen = {"lra": ["gen-lra.py"], "lia": ["gen-lia.py"], "nra": ["gen-nra.py"],
           "nia": ["gen-nra.py", "--int"],
           "arr": ["gen-arr.py", "--logic", ARRAY_LOGICS[seed % len(ARRAY_LOGICS)],
                   "--kind", ARRAY_KINDS[seed // len(ARRAY_LOGICS) % len(ARRAY_KINDS)]],
           "bv": ["gen-bv.py", "--size", str(4 + seed % 10)] + [[], ["--uf"], ["--chains"],
                                                                 ["--congruence"]][seed % 4],
           "fp": ["gen-fp.py", "--size", str(2 + seed % 5)] + [[], ["--bvfp"], ["--intervals"]][seed % 3],
           "uf": ["gen-uf.py", "--size", str(8 + seed % 24)],
           "idl": ["gen-lia.py", "--size", str(4 + seed % 10), "--kind", ["idl", "jobshop"][seed % 2]],
           "mix": ["gen-mix.py"] + [[], ["--bv"], ["--const-terms"]][seed % 3]}[family]
    run = subprocess.run([sys.executable, os.path.join(HERE, gen[0])] + gen[1:] + [str(seed)],
                         capture_output=True, text=True, check=True)
    return run.stdout


def commands(text):
    """The top-level commands of a script, as texts."""
    out, depth, start, quoted = [], 0, None, False
    for i, ch in enumerate(text):
        if ch == "|":
            quoted = not quoted
        if quoted:
            continue
        if ch == ";" and depth == 0:
            continue
        if ch == "(":
            if depth == 0:
                start = i
            depth += 1
        elif ch == ")":
            depth -= 1
            if depth == 0:
                out.append(text[start:i + 1])
    return out


def repeated(text, times=3):
    """The script with its body in a scope of its own, TIMES over; None for a
    script that a scope cannot hold (a reset)."""
    cmds = [c for c in commands(text) if not DROPPED.match(c)]
    if any(re.match(r"\((reset|reset-assertions)\b", c) for c in cmds):
        return None, None
    head = [c for c in cmds if re.match(r"\((set-logic|set-option|set-info)\b", c)]
    body = [c for c in cmds if c not in head]
    plain = "\n".join(head + body) + "\n"
    # The scopes the body leaves open close with its own.
    depth = sum(int(m.group(2) or 1) * (1 if m.group(1) == "push" else -1)
                for m in (re.match(r"\((push|pop)(?:\s+(\d+))?\s*\)", c) for c in body) if m)
    block = ["(push 1)"] + body + [f"(pop {1 + depth})"]
    return plain, "\n".join(head + block * times) + "\n"


def answers(driver, text, limit):
    """The answers of the checks, or None after the time limit."""
    try:
        run = subprocess.run([driver, "/dev/stdin"], input=text, capture_output=True, text=True,
                             timeout=limit)
    except subprocess.TimeoutExpired:
        return None
    return [l.strip() for l in run.stdout.splitlines() if l.strip() in ("sat", "unsat", "unknown")]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("driver")
    parser.add_argument("count", type=int, nargs="?", default=10)
    parser.add_argument("seed", type=int, nargs="?", default=1)
    parser.add_argument("--family", action="append", choices=FAMILIES)
    parser.add_argument("--limit", type=float, default=20)
    parser.add_argument("--keep")
    args = parser.parse_args()
    families = args.family or FAMILIES
    differ = skipped = checks = 0
    for seed in range(args.seed, args.seed + args.count):
        family = families[(seed - args.seed) % len(families)]
        plain, text = repeated(generate(family, seed))
        if text is None:
            skipped += 1
            continue
        once = answers(args.driver, plain, args.limit)
        thrice = answers(args.driver, text, 3 * args.limit)
        if once is None or thrice is None:
            skipped += 1
            continue
        checks += len(once)
        blocks = [thrice[i * len(once):(i + 1) * len(once)] for i in range(3)]
        if len(thrice) != 3 * len(once) or any(b != once for b in blocks):
            differ += 1
            print(f"seed {seed} ({family}): plain {once}, repeated {blocks}", flush=True)
            if args.keep:
                os.makedirs(args.keep, exist_ok=True)
                with open(os.path.join(args.keep, f"{seed}.smt2"), "w") as f:
                    f.write(text)
    print(f"scripts {args.count} checks {checks} differences {differ} "
          f"skipped (reset or time limit) {skipped}")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
