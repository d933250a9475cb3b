#!/usr/bin/env python3
"""Interpolants of incremental scripts, across push and pop, checked by z3.

    itp-pushpop.py DRIVER FIRST LAST [--family F]... [-o NAME=VALUE]...
                   [--assume] [--limit S] [--keep DIR]

Each seed from FIRST to LAST takes the assertions of one generated script
(round robin over the --family choices: uf (gen-uf.py), lra, uflra, rdl
(gen-lra.py), lia, idl, uflia (gen-lia.py), bv, ufbv (gen-bv.py, the lazy
engine), ax, alia (gen-arr.py); all by default) and deals them out over
an incremental script: a third at the outer level, the rest in points
pushed one to three deep and popped again, each assertion in the group g1
or g2 drawn for it (the same assertion may come back in another group
after a pop), with a check-sat after most assertions and twice at the end
of a point. z3 answers every check first (the groups stripped); after
every check it answers unsat, once an assertion has named g1, the script
gets (get-interpolant (g1)). The
driver runs it with interpolation on, --check-itp and the -o options (try
shallow_incrementality=true), and:
  - every check's answer must be z3's;
  - every interpolant I must follow from the g1 assertions in scope, be
    inconsistent with the g2 ones in scope (z3 decides both), and name
    only symbols that both sides in scope use;
  - with --assume, most checks are check-sat-assuming over one to three
    literals of theory atoms of the script's formulas that no formula in
    scope holds (a formula that is not a literal would be folded by the
    driver into a constant defined in the current group, which adds its
    symbols to that side): z3 checks that A and all
    the assumptions imply I and that I, B and all of them are unsatisfiable
    (a symbol of an assumption counts on both sides), while --check-itp
    puts each assumption on the side the solver colours it with;
  - a refusal the engines give by design ("no interpolant under shallow
    incrementality after a pop", an extensionality lemma, an uncolorable
    array proof, an array lemma over an AB-mixed index equality, a
    LaZConflict over local symbols, an arithmetic proof that names a
    constraint a pop retracted) ends the run and is
    counted apart; any other error is a fault.
Prints one line per fault and a summary; exits 1 on any, 77 without z3.
--keep DIR writes each failing script to DIR as SEED.smt2.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
FAMILIES = ["uf", "lra", "lia", "bv", "uflra", "idl", "ufbv", "uflia", "rdl", "ax", "alia"]
REFUSALS = ["no interpolant under shallow incrementality after a pop", "unsupported proof type",
            "uncolorable Array proof", "arr: proof splitting not supported",
            "no interpolant for a LaZConflict",
            "no interpolant for a proof that names an arithmetic constraint a pop retracted"]


def generate(family, seed):
    py = [sys.executable]
    size = 6 + seed % 8
    if family == "uf":
        cmd = ["gen-uf.py", str(seed), "--size", str(size + 4)]
    elif family in ("lra", "uflra", "rdl"):
        cmd = ["gen-lra.py", str(seed), "--size", str(size), "--kind",
               {"lra": ["dense", "sparse"][seed % 2], "uflra": "uflra", "rdl": "rdl"}[family]]
    elif family in ("lia", "idl", "uflia"):
        cmd = ["gen-lia.py", str(seed), "--size", str(size), "--kind",
               {"lia": ["bounded", "gcd", "knapsack", "unbounded"][seed % 4], "idl": "idl",
                "uflia": "uflia"}[family]]
    elif family in ("bv", "ufbv"):
        cmd = ["gen-bv.py", str(seed), "--size", str(4 + seed % 8)] + (["--uf"] if family == "ufbv" else [])
    else:
        cmd = ["gen-arr.py", str(seed), "--size", str(4 + seed % 6), "--kind",
               ["chain", "swap", "const", "nested", "mixed"][seed % 5], "--logic", "QF_" + family.upper()]
    cmd[0] = os.path.join(here, cmd[0])
    text = subprocess.run(py + cmd, capture_output=True, text=True, check=True).stdout
    decls, asserts = [], []
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("(declare") or line.startswith("(set-logic") or line.startswith("(define-sort"):
            decls.append(line)
        elif line.startswith("(assert "):
            asserts.append(line[len("(assert "):-1])
    return decls, asserts


BOOLEAN_HEADS = {"and", "or", "not", "=>", "xor", "ite", "true", "false", "let", "!"}
ATOM_HEADS = {"<=", "<", ">=", ">", "=", "distinct", "bvult", "bvule", "bvslt", "bvsle", "bvugt",
              "bvuge", "bvsgt", "bvsge", "select"}


def parse_sexprs(text):
    stack, tokens = [[]], re.findall(r"\(|\)|[^\s()]+", text)
    for t in tokens:
        if t == "(":
            stack.append([])
        elif t == ")":
            done = stack.pop()
            stack[-1].append(done)
        else:
            stack[-1].append(t)
    return stack[0]


def show(e):
    return e if isinstance(e, str) else "(" + " ".join(show(x) for x in e) + ")"


def theory_atoms(formula, decls):
    """The subterms of a formula that the driver assumes as they are:
    applications of a predicate or comparison over non-Boolean terms."""
    bools, preds = set(), set()
    for d in decls:
        m = re.match(r"\(declare-fun (\S+) \((.*)\) Bool\)", d)
        if m:
            (preds if m.group(2).strip() else bools).add(m.group(1))
    out, todo = [], parse_sexprs(formula)
    while todo:
        e = todo.pop()
        if isinstance(e, str) or not e or not isinstance(e[0], str):
            continue
        todo.extend(e[1:])
        if e[0] in preds:
            out.append(show(e))
        elif e[0] in ATOM_HEADS and e[0] != "select":
            args = e[1:]
            boolean = any((isinstance(a, str) and a in bools) or
                          (not isinstance(a, str) and a and isinstance(a[0], str) and
                           a[0] in BOOLEAN_HEADS | ATOM_HEADS | preds)
                          for a in args)
            if not boolean and e[0] != "distinct":
                out.append(show(e))
    return sorted(set(out))


def build(seed, decls, asserts, assume=False):
    """The command list: ("assert", formula, group), ("push",), ("pop",),
    ("check", assumptions)."""
    rng = random.Random(seed * 7 + 1)
    pick = random.Random(seed * 11 + 5)
    cmds = []
    in_scope = [[]]

    atoms = {a: theory_atoms(a, decls) for a in asserts} if assume else {}

    def check():
        # Atoms of the formulas outside the scope, so that the assumptions
        # bring atoms no asserted formula may hold.
        if not assume:
            return ("check", [])
        held = {x for frame in in_scope for x in frame}
        free = sorted({t for a in asserts if a not in held for t in atoms[a]})
        if not free or pick.random() < 0.25:
            return ("check", [])
        chosen = pick.sample(free, min(len(free), pick.randint(1, 3)))
        return ("check", [t if pick.random() < 0.5 else f"(not {t})" for t in chosen])

    def add(a, group):
        cmds.append(("assert", a, group))
        in_scope[-1].append(a)
    outer = max(1, len(asserts) // 3)
    for a in asserts[:outer]:
        add(a, rng.choice(["g1", "g2"]))
    rest = asserts[outer:]
    depth = 0
    for _ in range(rng.randint(2, 4)):
        for _ in range(rng.randint(1, 3)):
            cmds.append(("push",))
            in_scope.append([])
            depth += 1
            for a in rng.sample(rest, min(len(rest), rng.randint(1, max(1, len(rest))))):
                add(a, rng.choice(["g1", "g2"]))
                if rng.random() < 0.6:
                    cmds.append(check())
            cmds.append(check())
        cmds.append(check())
        for _ in range(rng.randint(1, depth)):
            cmds.append(("pop",))
            in_scope.pop()
            depth -= 1
            if rng.random() < 0.5:
                cmds.append(check())
    cmds.append(check())
    return cmds


def render(decls, cmds, groups, interpolants):
    out = list(decls)
    k = 0
    for c in cmds:
        if c[0] == "assert":
            out.append(f"(assert (! {c[1]} :interpolation-group {c[2]}))" if groups else f"(assert {c[1]})")
        elif c[0] == "push":
            out.append("(push 1)")
        elif c[0] == "pop":
            out.append("(pop 1)")
        elif c[1]:
            out.append("(check-sat-assuming (" + " ".join(c[1]) + "))")
        else:
            out.append("(check-sat)")
        if c[0] == "check":
            if interpolants is not None and interpolants[k]:
                out.append("(get-interpolant (g1))")
            k += 1
    return "\n".join(out) + "\n"


def run(cmd, text, limit):
    with tempfile.NamedTemporaryFile("w", suffix=".smt2", delete=False) as f:
        f.write(text)
        name = f.name
    try:
        p = subprocess.run(cmd + [name], capture_output=True, text=True, timeout=limit)
        return p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired:
        return None, "", "timeout"
    finally:
        os.unlink(name)


def z3_logic_all(decls):
    return [re.sub(r"\(set-logic [^)]*\)", "(set-logic ALL)", d) for d in decls]


def divisible_as_mod(text):
    # z3 4.8 does not read (_ divisible k).
    return re.sub(r"\(\(_ divisible (\d+)\) ", r"(__div\1 ", text) if "divisible" in text else text


def rewrite_div(text):
    while "(__div" in text:
        i = text.index("(__div")
        m = re.match(r"\(__div(\d+) ", text[i:])
        k, j, depth = m.group(1), i + len(m.group(0)), 1
        start = j
        while depth:
            if text[j] == "(":
                depth += 1
            elif text[j] == ")":
                depth -= 1
            j += 1
        arg = text[start:j - 1]
        text = text[:i] + f"(= (mod {arg} {k}) 0)" + text[j:]
    return text


def symbols(text, declared):
    return {t for t in re.findall(r"[^\s()]+", text) if t in declared}


def check_itp(decls, declared, a, b, itp, limit, assumed=()):
    """None when I is an interpolant of A and B, each with the assumptions,
    else why not."""
    itp = rewrite_div(divisible_as_mod(itp))
    a = list(a) + list(assumed)
    b = list(b) + list(assumed)
    shared = symbols(" ".join(a), declared) & symbols(" ".join(b), declared)
    extra = symbols(itp, declared) - shared
    if extra:
        return "names symbols not shared: " + " ".join(sorted(extra))
    conj = lambda xs: "(and true " + " ".join(xs) + ")"
    q = "\n".join(z3_logic_all(decls)) + "\n"
    q += f"(push 1)(assert (not (=> {conj(a)} {itp})))(check-sat)(pop 1)\n"
    q += f"(push 1)(assert (and {itp} {conj(b)}))(check-sat)(pop 1)\n"
    rc, out, err = run(["z3", "-T:%d" % limit], q, limit + 5)
    verdict = out.split()
    if verdict == ["unsat", "unsat"]:
        return None
    if "sat" in verdict or "error" in out:
        return "z3 rejects it: " + " ".join(verdict)[:200]
    return "undecided"


def one(seed, family, args):
    decls, asserts = generate(family, seed)
    if not asserts:
        return [], 0, 0, 0
    cmds = build(seed, decls, asserts, args.assume)
    rc, zout, _ = run(["z3", "-T:%d" % args.limit], render(z3_logic_all(decls), cmds, False, None),
                      args.limit + 5)
    want = [w for w in zout.split() if w in ("sat", "unsat", "unknown")]
    nchecks = sum(1 for c in cmds if c[0] == "check")
    if rc is None or len(want) != nchecks or "unknown" in want:
        return ["z3 unsure"], 0, 0, 0
    # A group exists once an assertion names it, and stays after its pop.
    named, seen = [], False
    for c in cmds:
        seen = seen or (c[0] == "assert" and c[2] == "g1")
        if c[0] == "check":
            named.append(seen)
    wants_itp = [w == "unsat" and g1 for w, g1 in zip(want, named)]
    script = render(decls, cmds, True, wants_itp)
    opts = []
    for o in args.o:
        opts += ["-o", o]
    extra = ["-o", "theory.bv.eager=false"] if family in ("bv", "ufbv") else []
    drc, out, err = run([args.driver] + extra + opts + ["-o", "interpolation=true", "--check-itp"],
                        script, args.limit)
    faults = []
    if drc is None:
        return [f"driver time-out after {args.limit} s"], 0, 0, 0
    lines = [l for l in out.splitlines() if l.strip()]
    declared = set()
    for d in decls:
        m = re.match(r"\(declare-(?:fun|const) (\S+)", d)
        if m:
            declared.add(m.group(1))
    # Replay the scopes to know A and B at each check.
    frames = [[]]
    k = pos = checked = 0
    refused = 0
    for c in cmds:
        if c[0] == "assert":
            frames[-1].append((c[1], c[2]))
        elif c[0] == "push":
            frames.append([])
        elif c[0] == "pop":
            frames.pop()
        else:
            if pos >= len(lines):
                break
            got = lines[pos]
            pos += 1
            if got != want[k]:
                faults.append(f"check {k}: ours {got} z3 {want[k]}")
                break
            if wants_itp[k]:
                if pos >= len(lines):
                    break
                itp = lines[pos]
                pos += 1
                scope = [x for f in frames for x in f]
                a = [x for x, g in scope if g == "g1"]
                b = [x for x, g in scope if g == "g2"]
                why = check_itp(decls, declared, a, b, itp, args.limit, c[1])
                checked += 1
                if why == "undecided":
                    faults.append(f"check {k}: z3 cannot decide the interpolant")
                elif why:
                    faults.append(f"check {k}: interpolant {why}")
            k += 1
    if k < nchecks and not faults:
        if drc != 0 and any(r in err for r in REFUSALS):
            refused = 1
        else:
            faults.append(f"driver stopped at check {k} of {nchecks} (status {drc}): {err.strip()[-300:]}")
    elif drc != 0 and not faults:
        faults.append(f"driver status {drc}: {err.strip()[-300:]}")
    if faults and args.keep:
        os.makedirs(args.keep, exist_ok=True)
        with open(os.path.join(args.keep, f"{seed}.smt2"), "w") as f:
            f.write(script)
    return faults, nchecks, checked, refused


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("driver")
    ap.add_argument("first", type=int)
    ap.add_argument("last", type=int)
    ap.add_argument("--family", action="append", default=[])
    ap.add_argument("-o", action="append", default=[])
    ap.add_argument("--assume", action="store_true")
    ap.add_argument("--limit", type=float, default=60)
    ap.add_argument("--keep")
    args = ap.parse_args()
    if shutil.which("z3") is None:
        print("z3 not found: skipped")
        return 77
    families = args.family or FAMILIES
    bad = unsure = checks = itps = refusals = 0
    for seed in range(args.first, args.last + 1):
        family = families[seed % len(families)]
        faults, n, c, r = one(seed, family, args)
        if faults == ["z3 unsure"]:
            unsure += 1
            continue
        checks += n
        itps += c
        refusals += r
        for f in faults:
            print(f"seed {seed} {family}: {f}")
        bad += bool(faults)
    print(f"scripts {args.last - args.first + 1} checks {checks} interpolants {itps} "
          f"refusals {refusals} z3-unsure {unsure} failures {bad}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
