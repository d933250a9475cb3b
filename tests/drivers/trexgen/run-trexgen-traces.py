#!/usr/bin/env python3
"""The generated trace verifier against the BDD checker's own traces.

For each generated model (Boolean and range variables, an enumeration, an
input, a define, invariants and a transition constraint), trexgen has the
BDD checker find LTL counterexamples and write them as XML; the verifier
that it writes for the model, compiled with the address and
undefined-behaviour checks, must accept every one of them. Each trace is
then mutated where the model's verdict is known by construction, and the
verifier must reject it naming the state and the kind of constraint:

  - x0 starts FALSE and no other formula reads it: TRUE in state 1 breaks
    INIT there;
  - next(x0) is a function of the current state and input, again read by
    nothing else: x0 flipped in state k > 1 breaks TRANS from state k - 1;
  - d is a define: its value flipped in state k breaks the DEFINE there.

    run-trexgen-traces.py TREXGEN UTILS_LIB SOURCE_ROOT SEED

Exit status 0 when all agree, 1 otherwise, 77 when there is no C++
compiler or no expat header to build verifiers with.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile


def model(rng):
    n = rng.randint(3, 5)
    xs = [f"x{j}" for j in range(n)]

    def lit(pool):
        v = rng.choice(pool)
        return v if rng.random() < 0.6 else f"!{v}"

    # x0 is read by no other formula, so flipping it breaks only its own
    # INIT or TRANS.
    others = xs[1:] + ["i"]
    lines = ["MODULE main", "VAR"] + [f"  {x} : boolean;" for x in xs]
    lines += ["  r : 0..3;", "  e : {lo, mid, hi};", "IVAR i : boolean;",
              f"DEFINE d := {lit(xs[1:])} & r >= {rng.randint(0, 3)};", "ASSIGN",
              "  init(x0) := FALSE;",
              f"  next(x0) := {lit(others)} {rng.choice(['&', '|', 'xor'])} {lit(others)};",
              "  init(r) := 0;",
              f"  next(r) := case {lit(xs[1:])} : (r + 1) mod 4; TRUE : r; esac;",
              "  next(e) := case e = lo : mid; e = mid : {hi, lo}; TRUE : lo; esac;"]
    for x in xs[1:]:
        choice = rng.randrange(3)
        if choice == 0:
            lines.append(f"  next({x}) := {{TRUE, FALSE}};")
        elif choice == 1:
            lines.append(f"  next({x}) := {lit(xs[1:] + ['i'])} | {lit(xs[1:])};")
    lines.append(f"INVAR !({lit(xs[1:])} & r = 3 & e = hi)")
    lines.append(f"TRANS next({xs[1]}) -> ({lit(xs[1:])} | next(r) != r)")
    lines += [f"LTLSPEC G !(r = 3 & e = {rng.choice(['lo', 'mid', 'hi'])})",
              f"LTLSPEC F G {lit(xs)}",
              f"LTLSPEC G (d -> X {lit(xs[1:])})"]
    return "\n".join(lines) + "\n"


def run(args, cwd=None):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True)


def steps(xml):
    """The trace split at its nodes: text before the first, then one piece
    per state."""
    parts = xml.split("<node>")
    return parts[0], parts[1:]


def flip(step, name):
    pattern = re.compile(rf'(<value variable="{name}">)(TRUE|FALSE)(</value>)')
    m = pattern.search(step)
    if m is None:
        return None
    value = "FALSE" if m.group(2) == "TRUE" else "TRUE"
    return step[:m.start()] + m.group(1) + value + m.group(3) + step[m.end():]


def main():
    trexgen, utils_lib, root = (os.path.abspath(a) for a in sys.argv[1:4])
    seed = sys.argv[4]
    if shutil.which("c++") is None or not os.path.exists("/usr/include/expat.h"):
        print("no C++ compiler or expat header: skipped")
        return 77
    rng = random.Random(int(seed))
    work = tempfile.mkdtemp()
    failures = 0
    try:
        text = model(rng)
        with open(os.path.join(work, "m.smv"), "w") as f:
            f.write(text)
        gen = run([trexgen, "m.smv", "verifier.cc", "t"], cwd=work)
        if gen.returncode != 0:
            print("trexgen failed:", gen.stdout, gen.stderr, text)
            return 1
        build = run(["c++", "-std=c++20", "-O0", "-w", "-fsanitize=address,undefined",
                     "-fno-sanitize-recover=undefined", "-I" + root, "-o", "verifier",
                     "verifier.cc", utils_lib, "-lexpat", "-lgmpxx", "-lgmp"], cwd=work)
        if build.returncode != 0:
            print("the verifier does not compile:", build.stderr[-3000:])
            return 1
        traces = sorted(t for t in os.listdir(work) if re.fullmatch(r"t\d+\.xml", t))
        if not traces or len(traces) != gen.stdout.count("is false"):
            print("traces written do not match the false properties:", traces, gen.stdout)
            return 1

        def verify(xml, expect_status, expect_text, what):
            with open(os.path.join(work, "v.xml"), "w") as f:
                f.write(xml)
            res = run(["./verifier", "v.xml"], cwd=work)
            said = res.stdout + res.stderr
            if res.returncode != expect_status or any(t not in said for t in expect_text):
                print(f"{what}: status {res.returncode}, expected {expect_status} "
                      f"and {expect_text}:\n{said}\n{xml}\n{text}")
                return 1
            return 0

        for name in traces:
            with open(os.path.join(work, name)) as f:
                xml = f.read()
            failures += verify(xml, 0, [" -- The given trace is compatible with the given model. --"],
                               f"{name} as written")
            head, nodes = steps(xml)
            mutations = [(0, "x0", 1, "INIT"), (0, "d", 1, "DEFINE")]
            if len(nodes) > 1:
                k = rng.randint(2, len(nodes))
                mutations += [(k - 1, "x0", k - 1, "TRANS"), (k - 1, "d", k, "DEFINE")]
            for at, var, state, kind in mutations:
                changed = flip(nodes[at], var)
                if changed is None:
                    print(f"{name}: no value of {var} in state {at + 1}\n{xml}")
                    failures += 1
                    continue
                mutated = head + "".join("<node>" + n for n in nodes[:at] + [changed] + nodes[at + 1:])
                failures += verify(mutated, 1,
                                   [f"from state {state}.", f"unmatching {kind}"],
                                   f"{name} with {var} flipped in state {at + 1}")
        print(f"{len(traces)} traces checked, {failures} failures")
    finally:
        shutil.rmtree(work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
