#!/usr/bin/env python3
"""Replays the witness of a satisfiable HRELTL specification printed by
hreltlsat: every step of positive duration must change x by rate times the
duration, and some state must reach the goal. Independent of which path
the solver picked.

usage: check-witness.py HRELTLSAT SPEC RATE (">=" | "<=") GOAL
"""
import subprocess
import sys
from fractions import Fraction


def value(text):
    text = text.strip()
    if text.startswith("f'"):
        return Fraction(text[2:])
    return Fraction(text)


def main():
    driver, spec, rate = sys.argv[1], sys.argv[2], Fraction(sys.argv[3])
    above, goal = sys.argv[4] == ">=", Fraction(sys.argv[5])
    out = subprocess.run([driver, "-q", "-k", "6", spec], capture_output=True, text=True).stdout
    if "status 3" not in out:
        print("no witness:\n" + out)
        return 1
    states, delta, current = [], None, {}
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("-> State:"):
            states.append((delta, None))
        elif line.startswith("x = "):
            current["x"] = value(line[4:])
            states[-1] = (states[-1][0], current["x"])
        elif line.startswith("delta_time = "):
            delta = value(line[len("delta_time = "):])
    # Values not printed did not change.
    xs, last = [], None
    for d, x in states:
        last = x if x is not None else last
        xs.append((d, last))
    for (_, before), (d, after) in zip(xs, xs[1:]):
        if d is not None and d > 0 and after - before != rate * d:
            print(f"step of duration {d} moves x from {before} to {after}")
            return 1
    if not any(x >= goal if above else x <= goal for _, x in xs):
        print("the witness never reaches the goal")
        return 1
    print(f"witness of {len(xs)} states replayed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
