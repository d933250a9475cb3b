#!/usr/bin/env python3
"""Differential fuzzing of incremental use of the SMT-LIB 2 driver against z3.

    fuzz-incremental.py DRIVER [COUNT] [FIRST-SEED] [--logic L]... [--config C]...
                        [--size N] [--limit S] [--jobs J] [--keep DIR] [--list]
                        [--script FILE] [-o NAME=VALUE]... [--deadline SECONDS]

Each seed gives one script in one logic (round robin over the --logic
choices; all of QF_UF, QF_UFLRA, QF_UFLIA, QF_LIA, QF_LRA, QF_BV, QF_UFBV,
QF_ABV, QF_ALIA and QF_AUFLIA by default): push and pop over several
levels (up to three at a time), assertions at every level, constants
declared inside scopes (and declared again, with another sort, after
their pop), reset-assertions now and then, equalities that define
constants (what top-level propagation substitutes), check-sat and
check-sat-assuming over Boolean constants and unnamed atoms with
term-level if-then-else and assumed constant values. Every fifth script is
twice as long. Every third script is then passed through assume.py, which
turns some assertions into assumptions, named and unnamed, of the same
meaning (those scripts declare nothing inside a scope and never reset).

z3 answers the script first; after every check it answers sat the script
gets a get-value of every constant in scope and every function
application, select and array in the assertions and assumptions in scope
(the values then decide every atom), every second time a get-model too,
and after an unsat check-sat-assuming a get-unsat-assumptions; after a
last sat check, a get-value of a constant whose scope ended. The driver
runs that script with --check-models under every option set (--list prints
them; the ones that do not apply to a logic are left out) and:
  - every check's answer must be z3's (unknown and time-outs fail too);
  - each get-value's values with the get-model that follows must be
    consistent with the assertions and assumptions in scope, and must
    force them (z3 decides both);
  - the assumptions get-unsat-assumptions names must be unsatisfiable
    with the assertions in scope;
  - the get-value of a constant whose scope ended must be refused as an
    unknown symbol (exit status 1).
Prints one line per failure and a summary of the scripts and answers per
logic and option set; exit status 1 on any failure, 77 without z3. With
--keep, the script of every failure is written to DIR as SEED.smt2, with
the failing option set in SEED.NAME.args. --script checks one script (a
kept or shrunk one: its get-value, get-model and get-unsat-assumptions are
made again from z3's answers) in place of generated ones; -o options make
the one option set run in place of the table's. --deadline stops a campaign
after that many seconds with the summary of the scripts done so far.
"""
import argparse
import importlib.util
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ProcessPoolExecutor

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [here, os.path.join(here, "..", "..", "tests", "drivers")]
import scriptgen  # noqa: E402
from z3session import Z3Session  # noqa: E402

_spec = importlib.util.spec_from_file_location("z3_check_models",
                                               os.path.join(here, "z3-check-models.py"))
_models = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_models)
sexprs, items, parse, show, head = (_models.sexprs, _models.items, _models.parse, _models.show,
                                    _models.head)

LOGICS = ["QF_UF", "QF_UFLRA", "QF_UFLIA", "QF_LIA", "QF_LRA", "QF_BV", "QF_UFBV", "QF_ABV",
          "QF_ALIA", "QF_AUFLIA"]

# Option sets: name, the logics' features it needs (any of), driver options.
CONFIGS = [
    ("default", None, []),
    ("pp1", None, ["dpll.preprocessor.mode=1"]),
    ("pp2", None, ["dpll.preprocessor.mode=2"]),
    ("pp2-noreelim", None, ["dpll.preprocessor.mode=2", "dpll.preprocessor.try_reelimination=false"]),
    ("bv-lazy", {"bv"}, ["theory.bv.eager=false"]),
    ("bv-lazy-pp2", {"bv"}, ["theory.bv.eager=false", "dpll.preprocessor.mode=2"]),
    ("bv-eager-pp1", {"bv"}, ["dpll.preprocessor.mode=1", "theory.bv.bit_blast_mode=0"]),
    ("ieq-eager", {"uf", "arr"}, ["theory.interface_eq_policy=1",
                                  "theory.pairwise_interface_eq=false"]),
    ("ieq-lazy", {"uf", "arr"}, ["theory.interface_eq_policy=0"]),
    ("dyn-ack", {"uf"}, ["theory.euf.dyn_ack=2", "theory.euf.dyn_ack_threshold=1"]),
    ("no-tlp", None, ["preprocessor.toplevel_propagation=false"]),
    ("no-eqprop", None, ["theory.eq_propagation=false", "theory.la.delay_alien=true"]),
    ("keep-order", None, ["dpll.pop_btpoint_reset_var_order=false", "dpll.ghost_filtering=true",
                          "random_seed=7"]),
    ("arr-lod", {"arr"}, ["theory.arr.mode=1"]),
    ("arr-lazy", {"arr"}, ["theory.arr.lazy_lemmas=true", "dpll.preprocessor.mode=2"]),
    # Backtrack points as label constants in place of the engine's own.
    ("shallow", None, ["shallow_incrementality=true"]),
    ("shallow-pp2", None, ["shallow_incrementality=true", "dpll.preprocessor.mode=2"]),
    ("tlemmas", None, ["dpll.store_tlemmas=true"]),
    # The eager bit-vector solver gives no proofs.
    ("proofs", None, ["proof_generation=true", "theory.bv.eager=false"]),
    ("cores-lift", None, ["unsat_core_generation=2"]),
    ("cores-assume", None, ["unsat_core_generation=3", "bool_model_generation=true"]),
    ("no-simp", None, ["preprocessor.simplification=0", "preprocessor.full_cnf_conversion=true",
                       "preprocessor.partial_nnf_conversion=true"]),
    ("ite-min", None, ["preprocessor.ite_minimization=true",
                       "preprocessor.free_input_propagation=true"]),
    ("min-model", None, ["dpll.minimize_model=true", "theory.pure_literal_filtering=true"]),
    ("restarts", None, ["dpll.restart_strategy=1", "dpll.glucose_var_activity=true",
                        "dpll.branching_cache_phase=0", "theory.interface_eq_batch_size=1"]),
    ("la-noelim", {"la"}, ["theory.la.laz_equality_elimination=false",
                           "theory.la.split_rat_eq=false", "theory.la.deduction_enabled=false"]),
    ("bv-nodelay", {"bv"}, ["theory.bv.eager=false", "theory.bv.delay_propagated_eqs=false"]),
]


def features(logic):
    f = set()
    if "UF" in logic:
        f.add("uf")
    if "BV" in logic:
        f.add("bv")
    if logic.startswith("QF_A"):
        f.add("arr")
    if "LIA" in logic or "LRA" in logic:
        f.add("la")
    return f


class Script:
    """A random incremental script in one logic."""

    def __init__(self, rng, logic, size, local_decls):
        self.rng, self.logic, self.size = rng, logic, size
        self.local_decls = local_decls
        f = features(logic)
        self.bv = "bv" in f
        self.arith = "LIA" in logic or "LRA" in logic
        self.real = "LRA" in logic
        self.num = "(_ BitVec 4)" if self.bv else "Real" if self.real else "Int" if self.arith else "U"
        self.arr = f"(Array {self.num} {self.num})" if "arr" in f else None
        self.funcs = []
        if "uf" in f:
            self.funcs = [("f", [self.num], self.num), ("g", [self.num, self.num], self.num),
                          ("p", [self.num], "Bool")]
        self.scopes = [[]]  # per level: (name, sort) declared there
        self.fresh = 0
        self.out = [f"(set-logic {logic})"]
        if self.num == "U":
            self.out.append("(declare-sort U 0)")
        for name, args, res in self.funcs:
            self.out.append(f"(declare-fun {name} ({' '.join(args)}) {res})")
        for _ in range(rng.randint(2, 3 + size // 6)):
            self.declare(self.num)
        for _ in range(rng.randint(2, 4)):
            self.declare("Bool")
        if self.arr:
            for _ in range(rng.randint(2, 3)):
                self.declare(self.arr)
        # Names whose scope ended: declared again later, with any sort.
        self.popped = []

    def declare(self, sort, name=None):
        if name is None:
            self.fresh += 1
            prefix = {"Bool": "b", self.arr: "a"}.get(sort, "x")
            name = f"{prefix}{self.fresh}"
        self.scopes[-1].append((name, sort))
        self.out.append(f"(declare-fun {name} () {sort})")
        return name

    def consts(self, sort):
        return [n for s in self.scopes for n, so in s if so == sort]

    def numeral(self):
        r = self.rng
        if self.bv:
            return f"(_ bv{r.randint(0, 15)} 4)"
        if self.real:
            k = r.choice([0, 1, 2, 3, -1, -2, 5])
            v = f"{abs(k)}.0" if r.random() < 0.7 else f"(/ {abs(k)} 2)"
            return v if k >= 0 else f"(- {v})"
        k = r.randint(-3, 5)
        return str(k) if k >= 0 else f"(- {-k})"

    def term(self, depth):
        """A term of the number sort (U, Int, Real or a 4-bit word)."""
        r = self.rng.random()
        cs = self.consts(self.num)
        if depth <= 0 or r < 0.3:
            if self.num != "U" and self.rng.random() < 0.25:
                return self.numeral()
            return self.rng.choice(cs)
        if r < 0.45 and self.funcs:
            local = self.consts("fun")
            if local and self.rng.random() < 0.3:
                return f"({self.rng.choice(local)} {self.term(depth - 1)})"
            if self.rng.random() < 0.6:
                return f"(f {self.term(depth - 1)})"
            return f"(g {self.term(depth - 1)} {self.term(depth - 1)})"
        if r < 0.55:
            return f"(ite {self.atom(depth - 1)} {self.term(depth - 1)} {self.term(depth - 1)})"
        if r < 0.68 and self.arr:
            return f"(select {self.array(depth - 1)} {self.term(depth - 1)})"
        if self.bv:
            op = self.rng.choice(["bvadd", "bvsub", "bvand", "bvor", "bvxor", "bvmul", "bvnot",
                                  "bvneg", "bvshl", "bvlshr", "bvudiv", "bvurem", "extract",
                                  "bvadd"])
            if op in ("bvnot", "bvneg"):
                return f"({op} {self.term(depth - 1)})"
            if op == "extract":
                return (f"(concat ((_ extract 1 0) {self.term(depth - 1)}) "
                        f"((_ extract 3 2) {self.term(depth - 1)}))")
            return f"({op} {self.term(depth - 1)} {self.term(depth - 1)})"
        if self.arith:
            op = self.rng.choice(["+", "-", "*", "+", "neg"])
            if op == "*":
                k = self.rng.choice([2, 3, -1, -2])
                return f"(* {self.numeral_of(k)} {self.term(depth - 1)})"
            if op == "neg":
                return f"(- {self.term(depth - 1)})"
            return f"({op} {self.term(depth - 1)} {self.term(depth - 1)})"
        return self.rng.choice(cs)

    def numeral_of(self, k):
        v = f"{abs(k)}.0" if self.real else str(abs(k))
        return v if k >= 0 else f"(- {v})"

    def array(self, depth):
        r = self.rng.random()
        if depth <= 0 or r < 0.45:
            return self.rng.choice(self.consts(self.arr))
        if r < 0.85:
            return f"(store {self.array(depth - 1)} {self.term(depth - 1)} {self.term(depth - 1)})"
        return f"(ite {self.atom(depth - 1)} {self.array(depth - 1)} {self.array(depth - 1)})"

    def atom(self, depth):
        r = self.rng.random()
        bools = self.consts("Bool")
        if r < 0.15 or depth <= 0 and r < 0.3:
            return self.rng.choice(bools)
        if r < 0.45:
            return f"(= {self.term(depth)} {self.term(depth)})"
        if r < 0.52:
            return f"(distinct {self.term(depth)} {self.term(depth)} {self.term(depth)})"
        if r < 0.58 and self.arr:
            return f"(= {self.array(depth)} {self.array(depth)})"
        if r < 0.65 and self.funcs:
            return f"(p {self.term(depth)})"
        if r < 0.7:
            return f"(= {self.rng.choice(bools)} {self.atom(depth - 1)})"
        if self.bv:
            op = self.rng.choice(["bvult", "bvule", "bvslt", "bvsle", "bvugt"])
            return f"({op} {self.term(depth)} {self.term(depth)})"
        if self.arith:
            op = self.rng.choice(["<=", "<", ">=", ">"])
            return f"({op} {self.term(depth)} {self.term(depth)})"
        return f"(= {self.term(depth)} {self.term(depth)})"

    def formula(self):
        return scriptgen.formula(self.rng, lambda: self.atom(2), self.rng.randint(0, 3), 0.35,
                                 [(0.6, "or"), (0.8, "and"), (0.9, "=>"), (1.0, "not")], 0.4)

    def definition(self):
        """An equality that defines a constant: what top-level propagation
        substitutes."""
        x = self.rng.choice(self.consts(self.num))
        rhs = self.numeral() if self.num != "U" and self.rng.random() < 0.5 else self.term(2)
        return f"(= {x} {rhs})" if self.rng.random() < 0.7 else f"(= {rhs} {x})"

    def assumption(self):
        r = self.rng.random()
        if r < 0.3:
            b = self.rng.choice(self.consts("Bool"))
            return b if self.rng.random() < 0.5 else f"(not {b})"
        if r < 0.5:
            return self.definition()
        if r < 0.7:
            # An atom over a term-level if-then-else.
            return (f"(= (ite {self.atom(1)} {self.term(1)} {self.term(1)}) "
                    f"{self.term(1)})")
        a = self.atom(2)
        return a if self.rng.random() < 0.6 else f"(not {a})"

    def generate(self):
        rng = self.rng
        level = 0
        for _ in range(self.size):
            r = rng.random()
            if r < 0.14 or (r < 0.2 and level == 0):
                u = rng.random()
                k = 3 if u < 0.05 else 2 if u < 0.2 else 1
                self.out.append(f"(push {k})")
                self.scopes += [[] for _ in range(k)]
                level += k
                while self.local_decls and rng.random() < 0.45:
                    self.redeclare()
            elif r < 0.24 and level > 0:
                k = rng.randint(2, min(level, 3)) if level >= 2 and rng.random() < 0.3 else 1
                self.out.append(f"(pop {k})")
                for s in self.scopes[len(self.scopes) - k:]:
                    self.popped += [n for n, _ in s]
                del self.scopes[len(self.scopes) - k:]
                level -= k
            elif r < 0.25 and self.local_decls:
                # Every level goes, and with it what was declared above the
                # first; z3 keeps those names declared, so they are never
                # declared again.
                self.out.append("(reset-assertions)")
                del self.scopes[1:]
                level = 0
            elif r < 0.38:
                self.out.append(f"(assert {self.formula()})")
            elif r < 0.5:
                a = self.atom(2)
                self.out.append(f"(assert {a if rng.random() < 0.6 else f'(not {a})'})")
            elif r < 0.58:
                self.out.append(f"(assert {self.definition()})")
            elif r < 0.72:
                self.out.append("(check-sat)")
            else:
                lits = [self.assumption() for _ in range(rng.randint(1, 3))]
                self.out.append(f"(check-sat-assuming ({' '.join(lits)}))")
        self.out.append("(check-sat)")
        return "\n".join(self.out) + "\n"

    def redeclare(self):
        """A constant declared inside the new scope: a fresh one, or a name
        whose scope ended, with whatever sort; or a unary function, or a
        constant defined by a term."""
        r = self.rng.random()
        if r < 0.2 and self.funcs:
            self.fresh += 1
            name = f"h{self.fresh}"
            self.scopes[-1].append((name, "fun"))
            self.out.append(f"(declare-fun {name} ({self.num}) {self.num})")
            return
        if r < 0.4:
            self.fresh += 1
            name = f"d{self.fresh}"
            self.out.append(f"(define-fun {name} () {self.num} {self.term(2)})")
            self.scopes[-1].append((name, self.num))
            return
        sorts = [self.num, "Bool"] + ([self.arr] if self.arr else [])
        sort = self.rng.choice(sorts)
        name = None
        if self.popped and self.rng.random() < 0.6:
            name = self.popped.pop(self.rng.randrange(len(self.popped)))
        self.declare(sort, name)


def make_script(seed, logic, size):
    rng = random.Random(seed)
    # assume.py reads every declaration as global: the scripts it rewrites
    # declare nothing inside a scope.
    assumed = seed % 3 == 0
    # Every fifth script is twice as long.
    size = (size + seed % 16) * (2 if seed % 5 == 4 else 1)
    text = Script(rng, logic, size, not assumed).generate()
    if assumed:
        done = subprocess.run([sys.executable, os.path.join(here, "assume.py"), str(seed)],
                              input=text, capture_output=True, text=True)
        if done.returncode == 0:
            text = done.stdout
    return text


def z3_text(cmds):
    """The script as z3 reads it: every logic as ALL."""
    return "\n".join("(set-logic ALL)" if head(c) == "set-logic" else c for c in cmds)


def scope_walk(cmds):
    """For each check (its index): the assertions in scope with the
    assumptions, and the symbols declared in scope (name -> declaration)."""
    out, scopes, decls = {}, [[]], [[]]
    for i, c in enumerate(cmds):
        h = head(c)
        if h == "assert":
            scopes[-1].append(c[len("(assert"):-1].strip())
        elif h in ("declare-fun", "declare-const", "declare-sort", "define-fun"):
            decls[-1].append(c)
        elif h == "push":
            k = int(c[5:-1].strip() or 1)
            scopes += [[] for _ in range(k)]
            decls += [[] for _ in range(k)]
        elif h == "pop":
            k = int(c[4:-1].strip() or 1)
            del scopes[len(scopes) - k:]
            del decls[len(decls) - k:]
        elif h == "reset-assertions":
            scopes = [[]]
            del decls[1:]
        elif h in ("check-sat", "check-sat-assuming"):
            assumed = []
            if h == "check-sat-assuming":
                assumed = items(c[len("(check-sat-assuming"):-1].strip()[1:-1])
            out[i] = ([a for s in scopes for a in s], assumed, [d for s in decls for d in s])
    return out


def popped_names(cmds):
    """The constants the script declared whose scope has ended at its end
    (and that were not declared again)."""
    declared, scopes = set(), [set()]
    for c in cmds:
        h = head(c)
        if h in ("declare-fun", "declare-const", "define-fun"):
            tree = parse(c)
            if h == "declare-const" or tree[2] == []:
                declared.add(tree[1])
                scopes[-1].add(tree[1])
        elif h == "push":
            scopes += [set() for _ in range(int(c[5:-1].strip() or 1))]
        elif h == "pop":
            del scopes[len(scopes) - int(c[4:-1].strip() or 1):]
        elif h == "reset-assertions":
            del scopes[1:]
    return declared - set().union(*scopes)


def refused_symbol(cmds):
    """The popped constant a last get-value asks for: the driver must refuse
    it as an unknown symbol."""
    if not cmds or head(cmds[-1]) != "get-value":
        return None
    gone = popped_names(cmds)
    return next((t for t in re.findall(r"[^\s()]+", cmds[-1]) if t in gone), None)


def without_names(term):
    """A term with its :named annotations dropped (a name is a declaration)."""
    tree = parse(term)

    def strip(t):
        if isinstance(t, str):
            return t
        if t and t[0] == "!":
            return strip(t[1])
        return [strip(x) for x in t]
    return show(strip(tree))


def value_terms(assertions, decls):
    """Every constant declared in scope and every function application,
    select and array term of the assertions: values that decide every atom."""
    consts, functions, bodies = [], set(), []
    for d in decls:
        tree = parse(d)
        if tree[0] == "define-fun":
            # What a defined constant stands for must be decided too.
            bodies.append(show(tree[4]))
        elif tree[0] == "declare-fun" and tree[2] != []:
            functions.add(tree[1])
        elif tree[0] in ("declare-fun", "declare-const"):
            consts.append(tree[1])
    found = set()

    def walk(t):
        if isinstance(t, str):
            return
        if t and isinstance(t[0], str) and (t[0] in functions or t[0] in ("select", "store")):
            found.add(show(t))
        for x in t[1:] if t and isinstance(t[0], str) else t:
            walk(x)
    for a in assertions + bodies:
        walk(parse(without_names(a)))
    return consts + sorted(found - set(consts))


def probed(cmds, answers, rng):
    """The script with the queries after each check z3 answered: values
    after sat, the unsat assumptions after an unsat check-sat-assuming."""
    walk = scope_walk(cmds)
    out, k = [], 0
    for i, c in enumerate(cmds):
        out.append(c)
        if i not in walk:
            continue
        answer = answers[k] if k < len(answers) else "unknown"
        k += 1
        assertions, assumed, decls = walk[i]
        if answer == "sat":
            terms = value_terms(assertions + assumed, decls)
            out.append(f"(get-value ({' '.join(terms)}))")
            if rng.random() < 0.5:
                out.append("(get-model)")
        elif answer == "unsat" and head(c) == "check-sat-assuming":
            out.append("(get-unsat-assumptions)")
    # After a last sat check, a value of a constant whose scope ended.
    if cmds and len(cmds) - 1 in walk and k == len(answers) and answers[-1] == "sat":
        gone = sorted(popped_names(cmds))
        if gone:
            out.append(f"(get-value ({rng.choice(gone)}))")
    return out


def abstract_values(text):
    """Declarations for the abstract values (as @k S) of a reply, and the
    text with each replaced by its fresh constant."""
    found = sorted(set(re.findall(r"\(as (@[^\s()|]+) (\|?[^|)\s]+\|?)\)", text)))
    decls, by_sort = [], {}
    for v, s in found:
        name = f"|abs{v[1:]}_{s.strip('|')}|"
        text = text.replace(f"(as {v} {s})", name)
        decls.append(f"(declare-fun {name} () {s})")
        by_sort.setdefault(s, []).append(name)
    decls += [f"(assert (distinct {' '.join(n)}))" for n in by_sort.values() if len(n) > 1]
    return decls, text


class Checker:
    def __init__(self, driver, limit):
        self.driver, self.limit = driver, limit
        self.z3 = Z3Session("z3")

    def z3_answers(self, cmds):
        checks = [c for c in cmds if head(c) not in ("get-value", "get-model",
                                                      "get-unsat-assumptions")]
        out = self.z3.ask(z3_text(checks), self.limit * 4)
        return [w for w in out.split() if w in ("sat", "unsat", "unknown")], out

    def run_driver(self, path, opts):
        args = [self.driver] + [x for o in opts for x in ("-o", o)] + [
            "--timeout", str(self.limit), "--check-models", path]
        try:
            done = subprocess.run(args, capture_output=True, text=True, timeout=self.limit * 3)
        except subprocess.TimeoutExpired:
            return None, "time-out", ""
        return done.returncode, done.stdout, done.stderr

    def check(self, cmds, expected, path, opts):
        """Failures of one option set on the probed script."""
        status, out, err = self.run_driver(path, opts)
        if status is None:
            return ["time-out"], 0
        failures = []
        refused = refused_symbol(cmds)
        if status != (0 if refused is None else 1):
            failures.append(f"status {status}: {err.strip()[-300:]}")
        replies = items(out.strip())
        walk = scope_walk(cmds)
        k, r, answers, pending = 0, 0, 0, []
        model_of = None
        for i, c in enumerate(cmds):
            h = head(c)
            if h not in ("check-sat", "check-sat-assuming", "get-value", "get-model",
                         "get-unsat-assumptions"):
                continue
            if refused is not None and i == len(cmds) - 1:
                if r < len(replies):
                    failures.append(f"get-value of {refused}, whose scope ended: {replies[r]}")
                elif f"unknown symbol: {refused}" not in err:
                    failures.append(f"get-value of {refused}, whose scope ended: {err[-200:]}")
                break
            if r >= len(replies):
                failures.append(f"no reply to command {i + 1} ({h})")
                break
            reply = replies[r]
            r += 1
            if i in walk:
                answers += 1
                want = expected[k]
                k += 1
                if reply != want:
                    failures.append(f"check {k}: {reply}, z3 {want}")
                    break
                model_of = walk[i]
                continue
            assertions, assumed, decls = model_of
            if h == "get-value":
                pending = [reply]
            elif h == "get-model":
                pending.append(reply)
            if h == "get-unsat-assumptions":
                core = items(reply.strip()[1:-1])
                query = self.core_query(assertions, core, decls)
                if query is not None and self.z3.ask(query, self.limit * 4).strip() != "unsat":
                    failures.append(f"check {k}: unsat assumptions {reply} not unsat")
            nxt = cmds[i + 1] if i + 1 < len(cmds) else "(exit)"
            if h in ("get-value", "get-model") and head(nxt) != "get-model":
                failures += [f"check {k}: {m}" for m in self.model_failures(
                    assertions, assumed, decls, pending)]
        return failures, answers

    def core_query(self, assertions, core, decls):
        lines = ["(set-logic ALL)"] + decls
        lines += [f"(assert {without_names(a)})" for a in assertions + core]
        return "\n".join(lines + ["(check-sat)"])

    def model_failures(self, assertions, assumed, decls, replies):
        eqs = []
        abstract, text = abstract_values("\n".join(replies))
        for reply in sexprs(text):
            for pair in sexprs(reply[1:-1]):
                term, value = _models.split_pair(pair)
                # The driver's own labels of assumptions (".assumed1") are
                # no symbols of the script.
                if any(t.startswith(".") for t in re.findall(r"[^\s()]+", term)):
                    continue
                eqs.append(f"(assert (= {term} {value}))")
        lines = ["(set-logic ALL)"] + decls + abstract + eqs
        conj = "(and true " + " ".join(without_names(a) for a in assertions + assumed) + ")"
        consistent = self.z3.ask("\n".join(lines + [f"(assert {conj})", "(check-sat)"]),
                                 self.limit * 4).strip()
        if consistent != "sat":
            return [f"values inconsistent with the assertions (z3: {consistent[:200]})"]
        forced = self.z3.ask("\n".join(lines + [f"(assert (not {conj}))", "(check-sat)"]),
                             self.limit * 4).strip()
        if forced != "unsat":
            return [f"values do not force the assertions (z3: {forced[:200]})"]
        return []


_checker = None


def one(job):
    """Runs one seed; returns (seed, logic, per-config (answers, failures))."""
    seed, logic, size, configs, driver, limit, keep, script = job
    global _checker
    if _checker is None:
        _checker = Checker(driver, limit)
    if script is None:
        cmds = sexprs(make_script(seed, logic, size))
    else:
        # A kept or shrunk script: its queries are made again.
        cmds = [c for c in sexprs(open(script).read())
                if head(c) not in ("get-value", "get-model", "get-unsat-assumptions")]
    expected, z3_out = _checker.z3_answers(cmds)
    n_checks = sum(1 for c in cmds if head(c) in ("check-sat", "check-sat-assuming"))
    results = {}
    if len(expected) != n_checks or "unknown" in expected:
        return seed, logic, None, z3_out.strip()[-200:]
    final = probed(cmds, expected, random.Random(seed))
    with tempfile.NamedTemporaryFile("w", suffix=".smt2", delete=False) as tmp:
        tmp.write("\n".join(final) + "\n")
    try:
        for name, opts in configs:
            failures, answers = _checker.check(final, expected, tmp.name, opts)
            results[name] = (answers, failures)
            if failures and keep:
                os.makedirs(keep, exist_ok=True)
                shutil.copy(tmp.name, os.path.join(keep, f"{seed}.smt2"))
                with open(os.path.join(keep, f"{seed}.{name}.args"), "w") as f:
                    f.write(" ".join(f"-o {o}" for o in opts) + "\n")
    finally:
        os.unlink(tmp.name)
    return seed, logic, results, None


def main():
    ap = argparse.ArgumentParser(description="incremental SMT-LIB fuzzing against z3")
    ap.add_argument("driver", nargs="?")
    ap.add_argument("count", type=int, nargs="?", default=100)
    ap.add_argument("first", type=int, nargs="?", default=1)
    ap.add_argument("--logic", action="append", choices=LOGICS)
    ap.add_argument("--config", action="append", choices=[c[0] for c in CONFIGS])
    ap.add_argument("--size", type=int, default=14)
    ap.add_argument("--limit", type=int, default=20)
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--keep")
    ap.add_argument("--deadline", type=float, metavar="SECONDS",
                    help="stop after this many seconds and report the scripts done")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--script", help="check this script instead of generated ones")
    ap.add_argument("-o", dest="options", action="append", metavar="NAME=VALUE",
                    help="an option set of these driver options instead of the table's")
    args = ap.parse_args()
    if args.list:
        for name, needs, opts in CONFIGS:
            print(f"{name:14} {','.join(sorted(needs)) if needs else 'all':8} {' '.join(opts)}")
        return 0
    if args.driver is None:
        ap.error("DRIVER is required")
    if shutil.which("z3") is None:
        print("z3 not found: skipped")
        return 77
    logics = args.logic or LOGICS
    chosen = [c for c in CONFIGS if args.config is None or c[0] in args.config]
    jobs = []
    seeds = range(args.first, args.first + args.count) if args.script is None else [0]
    for seed in seeds:
        logic = logics[seed % len(logics)]
        if args.script is not None:
            logic = next((parse(c)[1] for c in sexprs(open(args.script).read())
                          if head(c) == "set-logic"), "?")
        configs = [(n, o) for n, needs, o in chosen if needs is None or needs & features(logic)]
        if args.options:
            configs = [("given", args.options)]
        jobs.append((seed, logic, args.size, configs, os.path.abspath(args.driver), args.limit,
                     args.keep, args.script))
    counts, bad, undecided = {}, 0, 0
    start = time.monotonic()
    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for done, (seed, logic, results, z3_out) in enumerate(pool.map(one, jobs), 1):
            if done % 250 == 0:
                print(f"{done} scripts done", file=sys.stderr, flush=True)
            if args.deadline is not None and time.monotonic() - start > args.deadline:
                print(f"deadline: {done} scripts done, the last seed {seed}", flush=True)
                pool.shutdown(wait=False, cancel_futures=True)
                break
            if results is None:
                # Not ours to judge: z3 refused the script or gave up.
                print(f"seed {seed} {logic}: z3 undecided: {z3_out}", flush=True)
                undecided += 1
                continue
            for name, (answers, failures) in results.items():
                c = counts.setdefault((logic, name), [0, 0, 0])
                c[0] += 1
                c[1] += answers
                c[2] += bool(failures)
                for f in failures:
                    print(f"seed {seed} {logic} {name}: {f}", flush=True)
                bad += bool(failures)
    print("logic      options        scripts answers failed")
    for (logic, name), (n, answers, failed) in sorted(counts.items()):
        print(f"{logic:10} {name:14} {n:7} {answers:7} {failed:6}")
    print(f"failures {bad} z3-undecided {undecided}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
