#!/usr/bin/env python3
"""Differential run of the SMT-LIB 2 driver on one-variable QF_NRAT scripts
whose answer sampling settles.

    sample-nrat.py DRIVER [COUNT] [FIRST-SEED] [--products | --points | --far] [DRIVER-OPTION...]

Each script puts x in a window a < x < b and bounds one of exp(x), sin(x),
sin(x + pi) by a constant; with --products one of exp(x)·exp(x),
x·exp(x), exp(x)·sin(x), pi·exp(x). With --points x is fixed to a point of
(-6, 6) and exp(x), sin(x) or sin(x)·exp(x) is bounded by a constant a
little either side of its value there. With --far the arguments lie far
from 0: x in a window within (-300, 300) under a bound of exp(x), x fixed
to a point of (-1000, 1000) with exp(x) bounded a little either side of
its value, or x fixed to a value between 10^-1500 and 10^1500 with log(x)
bounded likewise; exp is increasing, so that its values at the ends of
the window (or at the point, and log at the value) settle the answer,
computed in decimal arithmetic of 2500 digits. Otherwise the function is
sampled on a grid over the
window: a sample meeting the bound with room to spare makes the script sat,
and a bound missed at every sample by more than the function can move
between samples makes it unsat; other scripts are not generated. The
driver must never contradict that answer; unknown (a limit of a few seconds
per script) is counted. A run that ends with a failure status (a refused
proof under --check-proofs, say) is a failure whatever it answered. Prints
one line per disagreement or failure and a summary; exit 1 on any. Every
other argument that starts with "-" goes to the driver (-o with the next
one): --check-proofs, -o name=value.
"""
import math
import random
import subprocess
import sys
from decimal import Decimal, getcontext

STEPS = 4000


def num(v):
    # A rounded value can be -0.0, which SMT-LIB has no numeral for.
    if v == 0:
        return "0.0"
    return f"(- {abs(v)})" if v < 0 else str(v)


# Products of transcendental terms: the function, its text and a bound of
# its derivative's size on [a, b].
PRODUCTS = {
    "exp2": (lambda x: math.exp(2 * x), "(* (exp x) (exp x))",
             lambda a, b: 2 * math.exp(2 * b)),
    "xexp": (lambda x: x * math.exp(x), "(* x (exp x))",
             lambda a, b: (1 + max(abs(a), abs(b))) * math.exp(b)),
    "expsin": (lambda x: math.exp(x) * math.sin(x), "(* (exp x) (sin x))",
               lambda a, b: 2 * math.exp(b)),
    "piexp": (lambda x: math.pi * math.exp(x), "(* pi (exp x))",
              lambda a, b: math.pi * math.exp(b)),
}


def point_script(rng):
    """A script fixing x to a point, and its answer."""
    c = round(rng.uniform(-6, 6), 2)
    kind = rng.choice(["sin", "exp", "sinexp"])
    f = {"sin": math.sin, "exp": math.exp, "sinexp": lambda x: math.sin(x) * math.exp(x)}[kind]
    text = {"sin": "(sin x)", "exp": "(exp x)", "sinexp": "(* (sin x) (exp x))"}[kind]
    v = f(c)
    k = round(v + rng.choice([-1, 1]) * rng.uniform(0.002, 0.05) * max(1, abs(v)), 3)
    op = rng.choice(["<", ">"])
    answer = "sat" if (v < k if op == "<" else v > k) else "unsat"
    body = (f"(set-logic QF_NRAT)\n(declare-fun x () Real)\n(assert (= x {num(c)}))\n"
            f"(assert ({op} {text} {num(k)}))\n(check-sat)\n")
    return body, answer


def decimal_num(d):
    text = format(d, "f")
    return f"(- {text[1:]})" if text.startswith("-") else text


def far_script(rng):
    """A script with exp or log far from 0, and its answer."""
    getcontext().prec = 2500

    def rounded(d, digits):
        return Decimal(format(d, f".{digits}e"))

    kind = rng.choice(["window", "point", "log"])
    op = rng.choice(["<", ">"])
    if kind == "window":
        a = Decimal(rng.randint(-3000, 3000)) / 10
        b = a + Decimal(rng.randint(1, 30)) / 10
        c = rounded(Decimal(rng.uniform(float(a) - 1, float(b) + 1)).exp(), rng.randint(1, 4))
        holds = a.exp() < c if op == "<" else b.exp() > c
        body = f"(assert (< {decimal_num(a)} x {decimal_num(b)}))\n(assert ({op} (exp x) {decimal_num(c)}))\n"
    else:
        if kind == "point":
            x = Decimal(rng.randint(-10000, 10000)) / 10
            v = x.exp()
            k = rounded(v * (1 + rng.choice([-1, 1]) * Decimal(rng.uniform(0.001, 0.1))), 4)
        else:
            x = rounded(Decimal(10) ** rng.randint(-1500, 1500) * Decimal(rng.uniform(1, 10)), 3)
            v = x.ln()
            k = rounded(v + rng.choice([-1, 1]) * Decimal(rng.uniform(0.001, 0.5)), 6)
        holds = v < k if op == "<" else v > k
        f = "exp" if kind == "point" else "log"
        body = f"(assert (= x {decimal_num(x)}))\n(assert ({op} ({f} x) {decimal_num(k)}))\n"
    return ("(set-logic QF_NRAT)\n(declare-fun x () Real)\n" + body + "(check-sat)\n",
            "sat" if holds else "unsat")


def script(rng, products=False):
    """A script and its answer, or None when sampling does not settle it."""
    a = round(rng.uniform(-4, 4), 2)
    b = round(a + rng.uniform(0.05, 2), 2)
    step = (b - a) / STEPS
    if products:
        kind = rng.choice(sorted(PRODUCTS))
        f, text, lipschitz = PRODUCTS[kind]
        values = [f(a + i * step) for i in range(STEPS + 1)]
        lo, hi = min(values), max(values)
        c = round(rng.uniform(lo - 0.2 * (hi - lo) - 0.1, hi + 0.2 * (hi - lo) + 0.1), 2)
        slack = lipschitz(a, b) * step + 1e-9
    else:
        kind = rng.choice(["exp", "sin", "sinpi"])
        f = {"exp": math.exp, "sin": math.sin, "sinpi": lambda x: math.sin(x + math.pi)}[kind]
        text = {"exp": "(exp x)", "sin": "(sin x)", "sinpi": "(sin (+ x pi))"}[kind]
        lo, hi = (math.exp(a), math.exp(b)) if kind == "exp" else (-1, 1)
        c = round(rng.uniform(lo - 0.2, hi + 0.2), 2)
        # Lipschitz bound of the function on the window, and the margin it
        # leaves between samples.
        slack = (math.exp(b) if kind == "exp" else 1) * step + 1e-9
    op = rng.choice(["<", ">"])
    margins = [(c - f(a + (i + 0.5) * step)) * (1 if op == "<" else -1) for i in range(STEPS)]
    if max(margins) > 1e-6:
        answer = "sat"
    elif max(margins) < -slack:
        answer = "unsat"
    else:
        return None
    body = (f"(set-logic QF_NRAT)\n(declare-fun x () Real)\n(assert (< {num(a)} x {num(b)}))\n"
            f"(assert ({op} {text} {num(c)}))\n(check-sat)\n")
    return body, answer


def main():
    products = "--products" in sys.argv
    points = "--points" in sys.argv
    far = "--far" in sys.argv
    args = []
    driver_options = []
    rest = iter(a for a in sys.argv[1:] if a not in ("--products", "--points", "--far"))
    for a in rest:
        if a == "-o":
            driver_options += [a, next(rest, "")]
        elif a.startswith("-"):
            driver_options.append(a)
        else:
            args.append(a)
    if not args:
        sys.exit(__doc__)
    driver = args[0]
    count = int(args[1]) if len(args) > 1 else 10
    first = int(args[2]) if len(args) > 2 else 1
    bad = unknown = failed = 0
    seed = first
    made = 0
    while made < count:
        rng = random.Random(seed)
        case = far_script(rng) if far else point_script(rng) if points else script(rng, products)
        seed += 1
        if case is None:
            continue
        made += 1
        body, answer = case
        try:
            run = subprocess.run([driver, *driver_options, "/dev/stdin"], input=body,
                                 capture_output=True, text=True, timeout=5)
            ours = run.stdout.strip()
        except subprocess.TimeoutExpired:
            ours = "unknown"
            run = None
        # A failed check (a refused proof, a failed model) ends the driver
        # with status 1 after its answer: a fault whatever the answer.
        if run is not None and run.returncode != 0:
            failed += 1
            why = run.stderr.strip().splitlines()
            print(f"seed {seed - 1}: driver failed (status {run.returncode}): "
                  f"{why[-1][:400] if why else ''}\n{body}")
            continue
        if ours == answer:
            continue
        if ours in ("sat", "unsat"):
            bad += 1
            print(f"seed {seed - 1}: expected {answer}, got {ours}\n{body}")
        else:
            unknown += 1
    print(f"scripts {count} disagreements {bad} failed {failed} unknown {unknown}")
    sys.exit(1 if bad or failed else 0)


main()
