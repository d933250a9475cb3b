#!/usr/bin/python3
"""Fault trees of leaves whose SMV implementations carry fault modes, against
a brute-force oracle.

Random specifications: a system refined by two or three instances of one or
two leaf types (Boolean inputs i0, i1, Boolean outputs o0, o1 and, at times,
an output n in 0..3; some instances wrapped in a component of the leaf's
ports that a single instance l of it refines, its guarantees assuming
nothing), every leaf type with an SMV implementation (outputs
assigned from the current ports or latched) and one or two contracts; a
random fault-extension library applies to every leaf's main module: per
output now and then a fault model with one to three fault modes (stuck at a
value, inverted, random, frozen at the last nominal value or at the value
entered with, toggling, counting, or wired to an input), each entered by its
own event, some under a guard over an input, some recovering, and, between
two modes of one model, transitions of the global dynamics.

tesk_compute_fault_tree -m -x runs with every engine it offers (bdd, ic3,
auto, and bmc up to the bound). The oracle, per leaf type and set S of fault
modes allowed to occur: the implementation with those modes injected by
hand (a mode variable per fault model that starts nominal and may take any
transition of the library into an allowed mode at any step, the output read
through it, a value of its own per mode following the effect's entering and
during sections) checked by the BDD engine's implementation check against
each contract (its guarantee where its assumption holds), as the fault
tree asks of a leaf. The leaf event inst.k-FAILURE_O (inst.l.k-FAILURE_O
when wrapped) must hold exactly on the sets S whose check fails, a
wrapper's event exactly where its refinement check fails with the leaf's
guarantee TRUE when that fails, and the top event of the written model
(over the fault-mode predicates, the system's environment and the leaves
without implementation) exactly where the system's refinement check fails
with the failed leaf guarantees (and a failed environment's assumption)
replaced by TRUE. Bounded model checking
may miss a failure, never invent one.

Seeds 50000 to 50003 (sizes 0 and 1) first crashed on every leaf with two
fault models (renaming one output freed the others' assignments); fault
modes of one name in two fault models shared one module (the second took
the first one's effects), and a guard over an input of the local dynamics
was refused. After the fixes: 400 specifications (116,000 leaf events),
then, with the system's guarantee built from the leaves', 240 at seeds
50100 to 50103 and 120 at 50200 to 50203 (sizes 0 to 2): no disagreement.
Seeds 70010 to 70015, 570 specifications of sizes 0 to 4: no disagreement;
at size 4 (seed 70011) the leaf oracle ran out of time on 3 of 80 until it
let the BDD engine reorder its variables, after which those 3 and 40 more
(seed 70015) agree. Seeds 70101 (size 5) and 70148 (size 6), 40
specifications (365,384 leaf events): no disagreement. The oracle asked
each guarantee alone until the fault tree asked the contracts: a leaf that
keeps its guarantee only where its assumption holds had events of faults
that break nothing the contract promises (seed 88400: 2 of 12 disagree
with the whole-contract oracle before, none after).

--edge runs malformed libraries instead (a mode on an unknown port, two
fault models on one port, an empty mode list, an unknown event, ...): each
must fail the command with a message, or run, never crash.

Seeds 380506 to 380530 (release build), twice: 3 specifications each, in
turn plain, --size 1 and --edge, then 8 each with the turn shifted by
one: 0 problems in 187 specifications and 16 runs of edge libraries.

Seeds 380941 to 380960 (release build): 5 specifications each, --edge for
every third seed: 0 problems.

Seeds 381641 to 381660 (release build): 5 specifications each, --edge for
every third seed; then 20 of these seeds again (drawn at random before the
campaign was stopped for time, partly on the revision that switches BDD
reordering on in hybrid time), 8 each: 0 disagreements in 169
specifications.

Seeds 382341 to 382360 (release build): 5 specifications each, --edge for
every third seed; then 10 each: 0 disagreements in 300 specifications.

Seeds 383241 to 383260 (release build): 5 specifications each, --edge for
every third seed; then 10 each, --edge for every third seed from 383243:
0 disagreements in 300 specifications.

Seeds 384166 to 384190 (release build): 5 specifications each, --edge for
every third seed from 384168; then 10 each, --edge for every third seed
from 384167: 0 disagreements in 375 specifications.

Seeds 385121 to 385140 (release build): 5 specifications each, --edge for
every third seed from 385122; then 10 each, --edge for every third seed
from 385123: 0 disagreements in 205 specifications and 13 runs of edge
libraries.

Seeds 385076 to 385100 (release build): 5 specifications each, --edge
for every third seed from 385077; then 10 each, --edge for every third
seed from 385076: 0 disagreements in 228 specifications, and 952 runs of
edge libraries (17 seeds, 0 problems).

Seeds 386245 to 386262 (release build): 5 specifications each, --edge
for every third seed from 386247; then 10 each, --edge for every third
seed from 386245: 0 disagreements in 180 specifications, and 672 runs of
edge libraries (12 seeds, 0 problems).

Seeds 386395 to 386412 (release build): 6 specifications each, by seed
modulo 4 plain, --size 1, --edge and plain; then 18 each with the turn
shifted by one, 12 each shifted by two and 6 each shifted by three; then 2
each of the seeds ending in 5 (the first turn), 0 (the third) and 3 and 8
(the fourth) on the sanitizer build: 0 disagreements in 438 specifications
on the release build and 10 on the sanitizer build, and no problem in the
20 runs of the edge libraries (two on the sanitizer build).

Seeds 389181 to 389210 (release build): 6 specifications each, by seed
modulo 4 plain, --size 1, --edge and plain; then 12 each with the turn
shifted by one and 6 each shifted by two; then the runs of 389182, 389185,
389189, 389192, 389195, 389199, 389202, 389205 and 389209 (one run in ten,
the turns in rotation, none --edge) on the sanitizer build: 0 disagreements
in 534 specifications on the release build and 72 on the sanitizer build,
no problem in the 23 runs of the edge libraries, no sanitizer report.

Not part of the test suite (needs no oracle package):

    bench/tesk/ftmode-diff.py TESK [--count N] [--seed S] [--size Z] [--keep DIR] [--edge]

Seeds 389561 to 389570 (release build), 5 specifications each at size 0;
then 389565 on the sanitizer build: 0 disagreements in 50 specifications on
the release build and 5 on the sanitizer build, no sanitizer report.

Seeds 390351 to 390360 (release build), 5 specifications each, size 2 on
odd seeds and 1 on even ones, with --edge on the multiples of 3; then
390355 on the sanitizer build: 0 disagreements in 50 specifications and no
problem in the 4 runs of the edge libraries on the release build, 5 on the
sanitizer build, no sanitizer report.

Seeds 390959 to 390968 (release build), 5 specifications each, size 2 on
odd seeds and 1 on even ones, with --edge on the multiples of 3; and 390963
on the sanitizer build: 0 disagreements in 35 specifications and no problem
in the 3 runs of the edge libraries on the release build and 1 on the
sanitizer build, no sanitizer report.

Seeds 391181 to 391190 (release build), 5 specifications each, size 2 on
odd seeds and 1 on even ones, with --edge on the multiples of 3: 0
disagreements in 35 specifications and no problem in the 3 runs of the edge
libraries on the release build.

Seeds 391461 to 391485 (release build), 5 specifications each, size 2 on
odd seeds and 1 on even ones, with --edge on the multiples of 3; then 10
each, size 1 on odd seeds and 2 on even ones; then 5 each, size 1 on odd
seeds and 2 on even ones; and 391475 on the sanitizer build: 0
disagreements in 320 specifications (193,760 leaf events) and no problem
in the 1,512 edge libraries of the 27 --edge runs on the release build, 5
on the sanitizer build, no sanitizer report.
"""
import argparse
import collections
import importlib
import itertools
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
ed = importlib.import_module("engine-diff")

BOUND = 12
ENGINES = ["bdd", "ic3", "auto", "bmc"]
INPUTS = ["i0", "i1"]
RANGE = "0..3"


def ports_of(with_n):
    ports = {"i0": "bool", "i1": "bool", "o0": "bool", "o1": "bool"}
    if with_n:
        ports["n"] = "range"
    return ports


def smv_type(kind):
    return "boolean" if kind == "bool" else RANGE


class LeafType:
    """A leaf type: its implementation and contracts."""

    def __init__(self, rng, gen, name, ports):
        self.name, self.ports = name, ports
        outputs = [p for p in ports if p not in INPUTS]
        # Per output: (kind, text): ("comb", e) for o := e, ("latch", c, e)
        # for init(o) := c, next(o) := e. An output reads the inputs and the
        # outputs before it, never itself.
        self.assign = {}
        guarantees = []
        for at, o in enumerate(outputs):
            readable = INPUTS + [q for q in outputs[:at] if ports[q] == "bool"]
            if ports[o] == "bool":
                e = self.bool_expr(rng, readable)
            else:
                e = "case %s : %d; %s : %d; TRUE : %d; esac" % (
                    self.lit(rng, readable), rng.randint(0, 3), self.lit(rng, readable),
                    rng.randint(0, 3), rng.randint(0, 3))
            if rng.random() < 0.35:
                c = ("TRUE" if rng.random() < 0.5 else "FALSE") if ports[o] == "bool" else str(
                    rng.randint(0, 3))
                self.assign[o] = ("latch", c, e)
            else:
                self.assign[o] = ("comb", e)
            guarantees += self.known_guarantees(rng, o, ports[o])
        self.contracts = []
        for k in range(rng.randint(1, 2)):
            inputs = {p: ports[p] for p in INPUTS}
            assume = "TRUE" if rng.random() < 0.5 else ed.text(gen.formula(inputs, 1))
            pick = rng.random()
            if pick < 0.8 and guarantees:
                g = rng.choice(guarantees)
                if rng.random() < 0.3 and len(guarantees) > 1:
                    g = "(%s) & (%s)" % (g, rng.choice(guarantees))
            else:
                g = ed.text(gen.formula(ports, 2))
            self.contracts.append((f"k{k}", assume, g))

    def lit(self, rng, names):
        v = rng.choice(names)
        return v if rng.random() < 0.6 else "!" + v

    def bool_expr(self, rng, names):
        e = self.lit(rng, names)
        for _ in range(rng.randint(0, 2)):
            e = "(%s %s %s)" % (e, rng.choice(["&", "|", "xor"]), self.lit(rng, names))
        return e

    def known_guarantees(self, rng, o, kind):
        """Guarantees the nominal implementation of O meets."""
        a = self.assign[o]
        if kind != "bool":
            return ["always (n <= 3)"] if rng.random() < 0.3 else []
        e = a[-1]
        if a[0] == "comb":
            found = [f"always ({o} <-> {e})", f"always (({e}) -> {o})"]
        else:
            found = [f"always ((then {o}) <-> ({e}))", f"always (({e}) -> then {o})",
                     f"always (({e}) -> in the future {o})"]
        return found

    def smv(self, faulted=()):
        """The implementation; the outputs in FAULTED assigned under the name
        o_nom (what they read stays the output)."""
        lines = ["MODULE main"]
        for p, kind in self.ports.items():
            name = p + "_nom" if p in faulted else p
            lines.append(f"VAR {name} : {smv_type(kind)};")
        lines.append("ASSIGN")
        for o, a in self.assign.items():
            name = o + "_nom" if o in faulted else o
            if a[0] == "comb":
                lines.append(f"  {name} := {a[1]};")
            else:
                lines.append(f"  init({name}) := {a[1]};")
                lines.append(f"  next({name}) := {a[2]};")
        return "\n".join(lines) + "\n"


# Fault-mode kinds: name -> (port kinds, entering, during, input read or None).
# In the texts "val" is the faulty value, "nom" the nominal one and "c" an
# input; {k} a constant.
KINDS = {
    "stuck": (("bool", "range"), "next(val) = {k}", "next(val) = val"),
    "invert": (("bool",), "next(val) = !next(nom)", "next(val) = !next(nom)"),
    "random": (("bool", "range"), "", ""),
    "frozen": (("bool", "range"), "next(val) = nom", "next(val) = val"),
    "held": (("bool", "range"), "next(val) = next(nom)", "next(val) = val"),
    "toggle": (("bool",), "next(val) = {k}", "next(val) = !val"),
    "drift": (("bool",), "", "next(val) = !val"),
    "counter": (("range",), "next(val) = {k}", "next(val) = (val + 1) mod 4"),
    "wire": (("bool",), "next(val) = next(c)", "next(val) = next(c)"),
}


class Mode:
    def __init__(self, rng, name, kind, port_kind):
        self.name, self.kind = name, kind
        k = ("TRUE" if rng.random() < 0.5 else "FALSE") if port_kind == "bool" else str(
            rng.randint(0, 3))
        _, entering, during = KINDS[kind]
        self.entering, self.during = entering.format(k=k), during.format(k=k)
        self.wired = rng.choice(INPUTS) if kind == "wire" else None
        # A guard over an input on entering the fault, read as "g".
        self.guard = (rng.choice(INPUTS), rng.random() < 0.5) if rng.random() < 0.25 else None
        self.recovers = rng.random() < 0.25
        self.probability = "%.3g" % rng.uniform(0.0001, 0.1)


class FaultModel:
    def __init__(self, rng, name, port, port_kind, size):
        self.name, self.port = name, port
        kinds = [k for k, v in KINDS.items() if port_kind in v[0]]
        chosen = rng.sample(kinds, rng.randint(1, min(3 + size, len(kinds))))
        self.modes = [Mode(rng, k, k, port_kind) for k in chosen]
        # Transitions of the global dynamics between two fault modes.
        self.moves = []
        if len(self.modes) > 1 and rng.random() < 0.3:
            a, b = rng.sample(self.modes, 2)
            self.moves.append((a.name, b.name))

    def xml(self):
        out = [f'    <fault_model name="{self.name}">', "     <fault_modes>"]
        for m in self.modes:
            values = f'<output binds="{self.port}" reads="nom" writes="val"/>'
            if m.wired:
                values += f'<input value="{m.wired}" reads="c"/>'
            effect = ""
            if m.entering or m.during:
                effect = "<effect>%s%s</effect>" % (
                    f"<entering>{m.entering}</entering>" if m.entering else "",
                    f"<during>{m.during}</during>" if m.during else "")
            ldm_values = guard = ""
            if m.guard:
                # The mode's module reads an input under the names its
                # effects give it, else under those of its local dynamics.
                read = "c" if m.guard[0] == m.wired else "g"
                if read == "g":
                    ldm_values = f'<values><input value="{m.guard[0]}" reads="g"/></values>'
                guard = "<guard>%s%s</guard>" % ("" if m.guard[1] else "!", read)
            events = '<event name="fail"/>' + ('<event name="fix"/>' if m.recovers else "")
            trans = (f'<transition from="nominal" to="fault"><trigger>fail</trigger>{guard}'
                     "</transition>")
            if m.recovers:
                trans += '<transition from="fault" to="nominal"><trigger>fix</trigger></transition>'
            out += [f'      <fault_mode name="{m.name}" probability="{m.probability}">',
                    f'       <effects_model name="E"><values>{values}</values>{effect}'
                    "</effects_model>",
                    f'       <local_dynamics_model name="L">{ldm_values}<events>{events}</events>'
                    f"<transitions>{trans}</transitions></local_dynamics_model>",
                    "      </fault_mode>"]
        out.append("     </fault_modes>")
        if self.moves:
            events = "".join(f'<event name="move{i}"/>' for i in range(len(self.moves)))
            trans = "".join(f'<transition from="{a}.fault" to="{b}.fault"><trigger>move{i}'
                            "</trigger></transition>" for i, (a, b) in enumerate(self.moves))
            out.append(f"     <global_dynamics_model><events>{events}</events>"
                       f"<transitions>{trans}</transitions></global_dynamics_model>")
        out.append("    </fault_model>")
        return "\n".join(out)


def library_xml(models, smv):
    return ('<?xml version="1.0"?>\n'
            f'<fault_extension name="lib" smv_file="{smv}">\n <extensions>\n'
            '  <nominal_component_extensions module="main">\n   <fault_models>\n' +
            "".join(m.xml() + "\n" for m in models) +
            "   </fault_models>\n  </nominal_component_extensions>\n </extensions>\n"
            "</fault_extension>\n")


def words(text, names):
    """TEXT with each whole word of NAMES replaced."""
    return re.sub(r"\b(%s)\b" % "|".join(map(re.escape, names)), lambda m: names[m.group(1)],
                  text) if text else text


def injected(leaf, models, allowed):
    """LEAF's implementation with the fault modes in ALLOWED ((model, mode)
    names) able to occur, written out by hand."""
    faulted = [fm.port for fm in models]
    lines = [leaf.smv(faulted).rstrip("\n")]
    for fm in models:
        modes = [m for m in fm.modes if (fm.name, m.name) in allowed]
        v = f"fm_{fm.name}"
        kind = leaf.ports[fm.port]
        # The modes' values prefixed: a mode may be named like a keyword.
        lines.append(f"VAR {v} : {{NOMINAL{''.join(', f_' + m.name for m in modes)}}};")
        lines.append(f"INIT {v} = NOMINAL")
        steps = [f"next({v}) = {v}"]
        for m in modes:
            guard = ""
            if m.guard:
                guard = " & " + ("" if m.guard[1] else "!") + m.guard[0]
            steps.append(f"({v} = NOMINAL{guard} & next({v}) = f_{m.name})")
            if m.recovers:
                steps.append(f"({v} = f_{m.name} & next({v}) = NOMINAL)")
        for a, b in fm.moves:
            if any(m.name == a for m in modes) and any(m.name == b for m in modes):
                steps.append(f"({v} = f_{a} & next({v}) = f_{b})")
        lines.append("TRANS " + " | ".join(steps))
        arms = [f"{v} = NOMINAL : {fm.port}_nom;"]
        for m in modes:
            h = f"h_{fm.name}_{m.name}"
            lines.append(f"VAR {h} : {smv_type(kind)};")
            names = {"val": h, "nom": fm.port + "_nom", "c": m.wired or "c"}
            enter = words(m.entering, names)
            during = words(m.during, names)
            if enter:
                lines.append(f"TRANS ({v} != f_{m.name} & next({v}) = f_{m.name}) -> ({enter})")
            if during:
                lines.append(f"TRANS ({v} = f_{m.name} & next({v}) = f_{m.name}) -> ({during})")
            arms.append(f"{v} = f_{m.name} : {h};")
        lines.append(f"DEFINE {fm.port} := case {' '.join(arms)} esac;")
    return "\n".join(lines) + "\n"


class Spec:
    def __init__(self, rng, size):
        gen = ed.Generator(rng, "finite", False, size)
        self.gen = gen
        ports = ports_of(rng.random() < 0.3)
        self.types = {}
        for t in range(rng.randint(1, 2)):
            self.types[f"T{t}"] = LeafType(rng, gen, f"T{t}", ports)
        # A type left out of the map keeps its failures as basic faults.
        self.mapped = set(self.types)
        if len(self.types) > 1 and rng.random() < 0.15:
            self.mapped.discard(rng.choice(sorted(self.types)))
        bools = [p for p in ports if p not in INPUTS and ports[p] == "bool"]
        self.models = []
        for o in [p for p in ports if p not in INPUTS]:
            if rng.random() < 0.6:
                self.models.append(FaultModel(rng, f"F{o}", o, ports[o], size))
        if not self.models:
            o = rng.choice(bools)
            self.models.append(FaultModel(rng, f"F{o}", o, "bool", size))
        # The oracle checks every set of modes: at most 6 + SIZE of them.
        while len(self.all_modes()) > 6 + size:
            fm = max(self.models, key=lambda fm: len(fm.modes))
            dropped = fm.modes.pop()
            fm.moves = [(a, b) for a, b in fm.moves if dropped.name not in (a, b)]
        # Instances, each fed by the system inputs or an earlier instance.
        self.instances = []
        sources = ["x0", "x1"]
        for k in range(rng.randint(2, 3)):
            name = "abc"[k]
            t = rng.choice(sorted(self.types))
            feed = {i: rng.choice(sources) for i in INPUTS}
            refiners = [c[0] for c in self.types[t].contracts]
            used = rng.sample(refiners, rng.randint(1, len(refiners)))
            self.instances.append((name, t, feed, sorted(used)))
            sources += [f"{name}.{o}" for o in bools]
        # Instances whose leaf sits one level deeper, in a component of the
        # leaf's ports refined by it, with its guarantees assuming nothing.
        self.wrapped = {inst for inst, t, _, _ in self.instances
                        if t in self.mapped and rng.random() < 0.3}
        # Every leaf output is a system output, inst_o, so that the system's
        # guarantee can combine the leaves' guarantees.
        self.y = {f"{inst}_{o}": f"{inst}.{o}" for inst, _, _, _ in self.instances
                  for o in ports if o not in INPUTS}
        system_ports = {"x0": "bool", "x1": "bool"}
        system_ports.update({y: ports[y.split("_", 1)[1]] for y in self.y})
        assume = "TRUE" if rng.random() < 0.5 else ed.text(
            gen.formula({"x0": "bool", "x1": "bool"}, 1))
        if rng.random() < 0.75:
            parts = [(inst, k) for inst, _, _, used in self.instances for k in used]
            chosen = rng.sample(parts, rng.randint(1, min(3, len(parts))))
            g = self.in_system(*chosen[0])
            for part in chosen[1:]:
                g = "(%s) %s (%s)" % (g, rng.choice(["&", "|"]), self.in_system(*part))
        else:
            g = ed.text(gen.formula(system_ports, 2))
        self.system = (assume, g)

    def in_system(self, inst, k):
        """The guarantee K of instance INST over the system's ports."""
        t, feed = next((t, feed) for i, t, feed, _ in self.instances if i == inst)
        names = {i: src.replace(".", "_") for i, src in feed.items()}
        names.update({o: f"{inst}_{o}" for o in self.types[t].ports if o not in INPUTS})
        return words(next(g for c, _, g in self.types[t].contracts if c == k), names)

    def kyv(self, weakened=frozenset(), own_types=False):
        """The specification; the formulas in WEAKENED ("c.A", "a.k0.G") TRUE.
        With OWN_TYPES every instance has a type of its own (named like the
        instance), so that its guarantees are weakened alone."""
        def typename(inst, t):
            t = "W" + t if inst in self.wrapped else t
            return f"{t}_{inst}" if own_types else t
        out = ["COMPONENT system", "  INTERFACE",
               "    INPUT PORT x0: boolean;", "    INPUT PORT x1: boolean;"]
        out += [f"    OUTPUT PORT {y}: {'boolean' if y[-1] != 'n' else RANGE};" for y in self.y]
        out += ["    CONTRACT c",
               "      assume: %s;" % ("TRUE" if "c.A" in weakened else self.system[0]),
               "      guarantee: %s;" % self.system[1], "  REFINEMENT"]
        for inst, t, feed, _ in self.instances:
            out.append(f"    SUB {inst} : {typename(inst, t)};")
        for inst, t, feed, _ in self.instances:
            out += [f"    CONNECTION {inst}.{i} := {src};" for i, src in feed.items()]
        out += [f"    CONNECTION {y} := {src};" for y, src in self.y.items()]
        out.append("    CONTRACT c REFINEDBY %s;" % ", ".join(
            f"{inst}.{k}" for inst, _, _, used in self.instances for k in used))
        inner = sorted({t for inst, t, _, _ in self.instances if inst in self.wrapped})
        if own_types:
            for inst, t, _, _ in self.instances:
                if inst in self.wrapped:
                    out += self.wrapper(typename(inst, t), t, inst, weakened)
                else:
                    out += self.leaf(typename(inst, t), t, inst, weakened)
            for t in inner:
                out += self.leaf(t, t, None, weakened)
        else:
            for t in self.types:
                out += self.leaf(t, t, None, weakened)
            for t in inner:
                out += self.wrapper("W" + t, t, None, weakened)
        return "\n".join(out) + "\n"

    def interface(self, name, t):
        return [f"COMPONENT {name}", "  INTERFACE"] + [
            f"    {'INPUT' if p in INPUTS else 'OUTPUT'} PORT {p}: "
            f"{'boolean' if k == 'bool' else RANGE};" for p, k in self.types[t].ports.items()]

    def leaf(self, name, t, inst, weakened):
        out = self.interface(name, t)
        for k, a, g in self.types[t].contracts:
            a = "TRUE" if f"{inst}.{k}.A" in weakened else a
            g = "TRUE" if f"{inst}.{k}.G" in weakened else g
            out += [f"    CONTRACT {k}", f"      assume: {a};", f"      guarantee: {g};"]
        return out

    def wrapper(self, name, t, inst, weakened):
        """A component of leaf type T's ports refined by a T named l."""
        out = self.interface(name, t)
        leaf = self.types[t]
        for k, _, g in leaf.contracts:
            g = "TRUE" if f"{inst}.{k}.G" in weakened else g
            out += [f"    CONTRACT {k}", "      assume: TRUE;", f"      guarantee: {g};"]
        out += ["  REFINEMENT", f"    SUB l : {t};"]
        out += [f"    CONNECTION l.{p} := {p};" for p in INPUTS]
        out += [f"    CONNECTION {p} := l.{p};" for p in leaf.ports if p not in INPUTS]
        out += [f"    CONTRACT {k} REFINEDBY l.{k};" for k, _, _ in leaf.contracts]
        return out

    def wrapper_alone(self, t, failed):
        """The wrapper of T as the system, the leaf's guarantees TRUE when
        FAILED."""
        weakened = {f"l.{k}.G" for k, _, _ in self.types[t].contracts} if failed else set()
        body = self.wrapper("system", t, None, set())
        return "\n".join(body + self.leaf(t, t, "l", weakened)) + "\n"

    def all_modes(self):
        return [(fm.name, m.name) for fm in self.models for m in fm.modes]

    def text(self):
        files = self.kyv() + "".join(f"-- {t}.smv\n{leaf.smv()}" for t, leaf in self.types.items())
        return files + "-- lib.xml\n" + library_xml(self.models, "T0.smv")


def subsets(items):
    for r in range(len(items) + 1):
        for c in itertools.combinations(items, r):
            yield frozenset(c)


def leaf_oracle(tesk, work, spec, problems):
    """{type: {allowed set: {contract: verdict}}} by the BDD engine's
    implementation check of each injected implementation, each contract
    whole: its guarantee where its assumption holds."""
    with open(os.path.join(work, "oracle.kyv"), "w") as f:
        f.write(spec.kyv())
    modes = spec.all_modes()
    # The declaration order can be a poor variable order for the injected
    # mode variables: a check of ten modes took seconds without reordering
    # (and 2,048 of them over the time limit), milliseconds with it.
    setup = "set tesk_old_smv_format 1\nset dynamic_reorder 1\n"
    script, runs = setup, []
    for t in sorted(spec.mapped):
        for n, allowed in enumerate(subsets(modes)):
            name = f"inj_{t}_{n}"
            with open(os.path.join(work, name + ".smv"), "w") as f:
                f.write(injected(spec.types[t], spec.models, allowed))
            out = os.path.join(work, name + ".xml")
            if os.path.exists(out):
                os.remove(out)
            script += (f"tesk_check_implementation -i oracle.kyv -I {name}.smv -c {t} -a bdd"
                       f" -f xml_no_text -o {name}.xml\nreset\n{setup}")
            runs.append((t, allowed, out))
    run = run_oracle(tesk, work, "leaf oracle", "oracle.cmd", script, problems)
    if run is None:
        return None
    found = collections.defaultdict(dict)
    for t, allowed, out in runs:
        verdicts = {}
        for contract in ET.parse(out).getroot().iter("Contract"):
            verdicts[contract.get("name")] = contract.find("CheckResult/Value").get("value")
        found[t][allowed] = verdicts
    return found


def system_oracle(tesk, work, spec, problems):
    """{failed set: verdict of c's implementation obligation}, the failed
    set over "c.A" and "inst.k.G", by the BDD engine's refinement check with
    those formulas TRUE."""
    causes = ["c.A"] + [f"{inst}.{k}.G" for inst, _, _, used in spec.instances for k in used]
    script, runs = "", []
    for n, failed in enumerate(subsets(causes)):
        with open(os.path.join(work, f"w{n}.kyv"), "w") as f:
            f.write(spec.kyv(failed, own_types=True))
        out = os.path.join(work, f"w{n}.xml")
        if os.path.exists(out):
            os.remove(out)
        script += f"tesk_check_refinement -i w{n}.kyv -a bdd -f xml_no_text -o w{n}.xml\nreset\n"
        runs.append((failed, out))
    run = run_oracle(tesk, work, "system oracle", "sys.cmd", script, problems)
    if run is None:
        return None
    found = {}
    for failed, out in runs:
        verdicts, _ = ed.verdicts(out)
        found[failed] = verdicts.get(("implementation", "c"))
    return found


def run_oracle(tesk, work, label, name, script, problems):
    """The discrete run of an oracle's script; None (with the problem noted)
    when it runs out of time or fails."""
    try:
        run = ed.run_script(tesk, work, "discrete", name, script)
    except subprocess.TimeoutExpired:
        problems.append(f"{label}: tesk ran out of time")
        return None
    if run.returncode != 0:
        problems.append(f"{label}: status {run.returncode}\n" + errors(run.stderr))
        return None
    return run


def errors(stderr):
    """The lines of STDERR that say what went wrong (its end when none do)."""
    found = [line for line in stderr.splitlines()
             if re.search(r"rror|undefined|syntax|aborting|Sanitizer|runtime", line)]
    return "\n".join(found[:20]) if found else stderr[-2000:]




def run_fault_trees(tesk, work, spec, problems):
    """{engine: (events by name, top model's defines, its basic faults)}."""
    for t, leaf in spec.types.items():
        with open(os.path.join(work, f"{t}.smv"), "w") as f:
            f.write(leaf.smv())
    with open(os.path.join(work, "map.txt"), "w") as f:
        f.write("".join(f"{t} {t}.smv\n" for t in sorted(spec.mapped)))
    with open(os.path.join(work, "lib.xml"), "w") as f:
        f.write(library_xml(spec.models, "T0.smv"))
    with open(os.path.join(work, "s.kyv"), "w") as f:
        f.write(spec.kyv())
    results = {}
    model = os.path.join(work, "system.c-FAILURE_O-model.smv")
    for engine in ENGINES:
        if os.path.exists(model):
            os.remove(model)
        bound = f" -k {BOUND}" if engine == "bmc" else ""
        script = (f"set verbose_level 1\ntesk_compute_fault_tree -C c -a {engine}{bound}"
                  " -i s.kyv -m map.txt -x lib.xml\n")
        try:
            run = ed.run_script(tesk, work, "discrete", "ft.cmd", script)
        except subprocess.TimeoutExpired:
            problems.append(f"fault tree {engine}: tesk ran out of time")
            continue
        if run.returncode != 0 or re.search(r"^\[?(Error|ERROR)", run.stderr, re.M):
            problems.append(f"fault tree {engine}: status {run.returncode}\n" + errors(run.stderr))
            continue
        events = dict(re.findall(r"^\s*Result: (\S+) := (.*?)\s*$", run.stdout, re.M))
        defines, basics = {}, []
        if os.path.exists(model):
            text = open(model).read()
            defines = dict(re.findall(r"^\s*(\S+) := (.*);$", text, re.M))
            basics = re.findall(r"^\s*(\S+) : boolean;$", text, re.M)
        results[engine] = (events, defines, basics, "[NOT OK" in run.stdout)
    return results


def evaluate(defines, name, true, memo):
    if name not in defines:
        return name in true
    if name not in memo:
        value, names = ed.parse_event(defines[name])
        memo[name] = value({n for n in names if evaluate(defines, n, true, memo)})
    return memo[name]


def check_event(label, event, formula, inputs, cases, bounded, problems, tally, what):
    """FORMULA of EVENT over INPUTS (name -> cause) must hold exactly in the
    CASES ((set of causes, expected failure, description)); a bounded
    engine may miss a failure."""
    try:
        value, names = ed.parse_event(formula)
    except ValueError as error:
        problems.append(f"{label}: {error}")
        return
    strange = sorted(n for n in names if n not in inputs)
    if strange:
        problems.append(f"{label}: {event} := {formula} reads {strange}")
        return
    for causes, fails, text in cases:
        happens = value({n for n, c in inputs.items() if c in causes})
        tally[what] += 1
        if happens != fails:
            if bounded and not happens:
                tally[what + " bmc missed"] += 1
                continue
            problems.append(f"{label}: {event} := {formula} is {happens} with {text}")
            return


def check(spec, leaves, wrappers, system, results, problems, tally):
    modes = spec.all_modes()
    for engine, (events, defines, basics, not_ok) in results.items():
        bounded = engine == "bmc"
        label = f"fault tree {engine}"
        # Each leaf event over its instance's fault-mode predicates, and
        # each wrapper's over its leaf's event.
        for inst, t, _, _ in spec.instances:
            if t not in spec.mapped:
                continue
            path = f"system.{inst}.l" if inst in spec.wrapped else f"system.{inst}"
            for k, _, g in spec.types[t].contracts:
                event = f"{path}.{k}-FAILURE_O"
                if event not in events:
                    problems.append(f"{label}: no event {event}")
                    continue
                inputs = {f"{path}.{fm}.mode_is_{m}": (fm, m) for fm, m in modes}
                cases = [(allowed, leaves[t][allowed].get(k) == "NOT_OK",
                          f"{sorted(allowed)} allowed, but {g} is {leaves[t][allowed].get(k)}")
                         for allowed in subsets(modes)]
                check_event(label, event, events[event], inputs, cases, bounded, problems,
                            tally, "leaf events")
                if inst not in spec.wrapped:
                    continue
                outer = f"system.{inst}.{k}-FAILURE_O"
                if outer not in events:
                    # No event: the refinement fails with no failure at all.
                    if wrappers[t][False].get(k) != "NOT_OK":
                        problems.append(f"{label}: no event {outer}, but its refinement is "
                                        f"{wrappers[t][False].get(k)}")
                    continue
                cases = [({"l"} if b else set(), wrappers[t][b].get(k) == "NOT_OK",
                          f"l.{k} {'failed' if b else 'holding'}, but the refinement is "
                          f"{wrappers[t][b].get(k)}") for b in (False, True)]
                check_event(label, outer, events[outer], {event: "l"}, cases, bounded, problems,
                            tally, "wrapper events")
        # The top event of the written model over all basic faults.
        if not defines:
            want = system[frozenset()] if not_ok else None
            if not_ok and want != "NOT_OK":
                problems.append(f"{label}: NOT OK without failures, the oracle says {want}")
            tally["top without model"] += 1
            continue
        top = "system.c-FAILURE_O"
        cause_of = {"system.c-FAILURE_I": "c.A"}
        # Wrappers whose refinement fails without failures define no event:
        # their failure stays a basic fault that always happens.
        forced = set()
        for inst, t, _, used in spec.instances:
            for k in used:
                name = f"system.{inst}.{k}-FAILURE_O"
                if t not in spec.mapped:
                    cause_of[name] = f"{inst}.{k}.G"
                elif inst in spec.wrapped and name not in events:
                    cause_of[name] = f"{inst}.{k}.G"
                    forced.add(name)
        predicate = {}
        for inst, t, _, _ in spec.instances:
            path = f"system.{inst}.l" if inst in spec.wrapped else f"system.{inst}"
            for fm, m in modes:
                predicate[f"{path}.{fm}.mode_is_{m}"] = (inst, fm, m)
        strange = sorted(b for b in basics if b not in cause_of and b not in predicate)
        if strange:
            problems.append(f"{label}: basic faults {strange}")
            continue
        free = sorted(set(basics))
        if len(free) > 14:
            tally["top skipped (many faults)"] += 1
            continue
        for bits in itertools.product([False, True], repeat=len(free)):
            true = {b for b, v in zip(free, bits) if v}
            if not forced <= true:
                continue
            happens = evaluate(defines, top, true, {})
            failed = {cause_of[b] for b in true if b in cause_of}
            for inst, t, _, used in spec.instances:
                if t not in spec.mapped:
                    continue
                allowed = frozenset((fm, m) for b in true if b in predicate
                                    for i, fm, m in [predicate[b]] if i == inst)
                for k in used:
                    fails = leaves[t][allowed].get(k) == "NOT_OK"
                    if inst in spec.wrapped:
                        fails = wrappers[t][fails].get(k) == "NOT_OK"
                    if fails:
                        failed.add(f"{inst}.{k}.G")
            want = system[frozenset(failed)]
            tally["top events"] += 1
            if happens != (want == "NOT_OK"):
                if bounded and not happens:
                    tally["top events bmc missed"] += 1
                    continue
                problems.append(f"{label}: {top} is {happens} with {sorted(true)}, but the "
                                f"refinement with {sorted(failed)} failed is {want}")
                break


def wrapper_oracle(tesk, work, spec, problems):
    """{type: {leaf failed: {contract: verdict}}} of each wrapper's own
    refinement by the BDD engine, the leaf's guarantees TRUE when failed."""
    inner = sorted({t for inst, t, _, _ in spec.instances if inst in spec.wrapped})
    script, runs = "", []
    for t in inner:
        for failed in (False, True):
            name = f"wrap_{t}_{int(failed)}"
            with open(os.path.join(work, name + ".kyv"), "w") as f:
                f.write(spec.wrapper_alone(t, failed))
            script += (f"tesk_check_refinement -i {name}.kyv -a bdd -f xml_no_text"
                       f" -o {name}.xml\nreset\n")
            runs.append((t, failed, os.path.join(work, name + ".xml")))
    if not runs:
        return {}
    run = run_oracle(tesk, work, "wrapper oracle", "wrap.cmd", script, problems)
    if run is None:
        return None
    found = collections.defaultdict(dict)
    for t, failed, out in runs:
        verdicts, _ = ed.verdicts(out)
        found[t][failed] = {k: v for (proof, k), v in verdicts.items() if proof == "implementation"}
    return found


# Malformed or unusual libraries: (name, library text over relay.smv's
# ports inp, outp); each must fail with a message or run, never crash.
def edge_cases():
    def lib(models):
        return library_xml([], "relay.smv").replace(
            "   <fault_models>\n", "   <fault_models>\n" + models)
    mode = ('<fault_mode name="{n}" probability="0.01"><effects_model name="E"><values>'
            '<output binds="{p}" reads="nom" writes="val"/></values><effect>'
            '<entering>next(val) = FALSE</entering><during>next(val) = val</during></effect>'
            '</effects_model><local_dynamics_model name="L"><events><event name="fail"/></events>'
            '<transitions><transition from="nominal" to="fault"><trigger>{t}</trigger>'
            '</transition></transitions></local_dynamics_model></fault_mode>')

    def model(name, *modes):
        return f'<fault_model name="{name}"><fault_modes>{"".join(modes)}</fault_modes></fault_model>'
    m = lambda n="stuck", p="outp", t="fail": mode.format(n=n, p=p, t=t)  # noqa: E731
    return [
        ("unknown port", lib(model("Fm", m(p="nosuch")))),
        ("two models on one port", lib(model("Fm", m()) + model("Gm", m()))),
        ("two modes of one name", lib(model("Fm", m(), m()))),
        ("empty mode list", lib('<fault_model name="Fm"><fault_modes/></fault_model>')),
        ("no fault model", lib("")),
        ("unknown trigger", lib(model("Fm", m(t="nosuch")))),
        ("model named like the module", lib(model("main", m()))),
        ("mode on an input port", lib(model("Fm", m(p="inp")))),
        ("two modes, two models", lib(model("Fm", m("s0"), m("s1")) +
                                      model("Gm", m("t0", p="inp")))),
        ("effect that does not parse", lib(model("Fm", m()).replace("next(val) = FALSE",
                                                                   "next(val) = = FALSE"))),
        ("global move to an unknown mode", lib(model("Fm", m()).replace(
            "</fault_modes>", "</fault_modes><global_dynamics_model><events><event name=\"g\"/>"
            "</events><transitions><transition from=\"stuck.fault\" to=\"nosuch.fault\">"
            "<trigger>g</trigger></transition></transitions></global_dynamics_model>"))),
        ("model named by a temporal operator", lib(model("F", m()))),
        ("mode named by a keyword", lib(model("Fm", m(n="count")))),
        ("not XML", "<fault_extension"),
    ]


def run_edges(tesk, problems, tally):
    safety = os.path.join(HERE, "..", "..", "tests", "regress", "tesk", "safety")
    with tempfile.TemporaryDirectory() as work:
        for name in ("series.kyv", "relay.smv", "relays.map"):
            shutil.copy(os.path.join(safety, name), work)
        for label, text in edge_cases():
            with open(os.path.join(work, "lib.xml"), "w") as f:
                f.write(text)
            for engine in ENGINES:
                try:
                    run = ed.run_script(tesk, work, "discrete", "e.cmd",
                                        f"tesk_compute_fault_tree -a {engine} -i series.kyv"
                                        " -m relays.map -x lib.xml\n")
                except subprocess.TimeoutExpired:
                    problems.append(f"{label} {engine}: ran out of time")
                    continue
                crashed = run.returncode not in (0, 255) or "Sanitizer" in run.stderr or \
                    "runtime error" in run.stderr
                message = run.stderr.strip().splitlines()[:1]
                if crashed:
                    problems.append(f"{label} {engine}: status {run.returncode}\n"
                                    f"{run.stderr[-2000:]}")
                elif run.returncode != 0 and not message:
                    problems.append(f"{label} {engine}: failed without a message")
                else:
                    tally["edge " + ("refused" if run.returncode else "ran")] += 1
                print(f"{label} -a {engine}: status {run.returncode}: "
                      f"{message[0] if message else ''}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tesk")
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--size", type=int, default=0)
    parser.add_argument("--keep", help="directory for the specifications that disagree")
    parser.add_argument("--edge", action="store_true", help="malformed libraries instead")
    args = parser.parse_args()
    tesk = os.path.abspath(args.tesk)
    # The library format fe.dtd.
    os.environ.setdefault("TESK_LIBRARY_PATH", os.path.join(HERE, "..", "..", "fenk", "core", "fe"))
    tally = collections.Counter()
    failures = 0
    if args.edge:
        problems = []
        run_edges(tesk, problems, tally)
        for p in problems:
            print("FAIL " + p)
        print(f"edge libraries: {dict(sorted(tally.items()))}, {len(problems)} problems")
        return 1 if problems else 0
    rng = random.Random(args.seed)
    for n in range(args.count):
        spec = Spec(rng, args.size)
        problems = []
        with tempfile.TemporaryDirectory() as work:
            leaves = leaf_oracle(tesk, work, spec, problems)
            wrappers = wrapper_oracle(tesk, work, spec, problems) if leaves else None
            system = system_oracle(tesk, work, spec, problems) if wrappers is not None else None
            if system:
                results = run_fault_trees(tesk, work, spec, problems)
                check(spec, leaves, wrappers, system, results, problems, tally)
            if problems and args.keep:
                case = os.path.join(args.keep, f"s{args.seed}_{n}")
                shutil.rmtree(case, ignore_errors=True)
                shutil.copytree(work, case,
                                ignore=shutil.ignore_patterns("inj_*", "w[0-9]*", "*.xml", "*.cmd"))
                with open(os.path.join(case, "lib.xml"), "w") as f:
                    f.write(library_xml(spec.models, "T0.smv"))
        ed.report(problems, n, args, spec.text())
        failures += bool(problems)
        print(f"done {n}: {len(problems)} problems", flush=True)
    print(f"{args.count} specifications (seed {args.seed}, size {args.size}), "
          f"{dict(sorted(tally.items()))}, {failures} with disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
