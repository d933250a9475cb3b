#!/usr/bin/env python3
"""A portfolio child that answers by running the Boolean IC3 library's own
checker on the circuit it receives.

    portfolio-aig-check.py AIG_CHECK --sat -c single|live

The circuit arrives in ASCII AIGER form on standard input. The checker's
verdict goes to standard output as the portfolio's verdict word (0 holds,
1 violated); for a violated invariant, the checker's witness (latch start
values and one input vector per step) is simulated on the circuit and
written as the portfolio's witness: for every step the literals of the
latches and inputs with their values (the literal when true, its negation
when false), each step ended by 0 and the whole by a second 0. Progress and
the engine's name go to standard error as the protocol gives them.
"""
import os
import subprocess
import sys
import tempfile


def main():
    aig_check, args = sys.argv[1], sys.argv[2:]
    live = "live" in args
    text = sys.stdin.read()
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "model.aag")
        with open(path, "w") as f:
            f.write(text)
        answer = subprocess.run([aig_check, path, "ic3"], capture_output=True, text=True)
    lines = answer.stdout.split("\n")
    if answer.returncode != 0 or lines[0] not in ("holds", "violated"):
        sys.stderr.write("e aig-check " + (answer.stderr.strip() or "no verdict") + "\n")
        return 1
    sys.stderr.write("u 0 aig-check\n. aig-check\n")
    if lines[0] == "holds":
        print(0)
        return 0
    if live:
        # A verdict without a witness.
        print(1)
        return 0
    rows = text.split("\n")
    m, i, l, o, a = (int(x) for x in rows[0].split()[1:6])
    inputs = [int(rows[1 + k]) for k in range(i)]
    latches = [[int(x) for x in rows[1 + i + k].split()] for k in range(l)]
    start = 1 + i + l
    # Outputs, bad, constraint, justice and fairness lines come before the
    # gates: the header says how many of each.
    counts = [int(x) for x in rows[0].split()[5:]]
    b, c, j, f = (counts + [0, 0, 0, 0])[1:5]
    start += o + b + c
    justice_sizes = [int(rows[start + k]) for k in range(j)]
    start += j + sum(justice_sizes) + f
    gates = [[int(x) for x in rows[start + k].split()] for k in range(a)]
    # The witness: "1", the property ("b0"), the latches' start values, one
    # input vector per step, ".".
    body = lines[1:]
    assert body[0] == "1", answer.stdout
    init = body[2]
    steps = []
    for row in body[3:]:
        if row == ".":
            break
        steps.append(row)
    value = {0: False}

    def lit(x):
        return value[x & ~1] != bool(x & 1)

    for k, latch in enumerate(latches):
        value[latch[0]] = init[k] == "1" if k < len(init) and init[k] in "01" else False
    out = ["1"]
    for t, row in enumerate(steps):
        for k, x in enumerate(inputs):
            value[x] = row[k] == "1"
        for _ in range(len(gates) + 1):
            for g in gates:
                value[g[0]] = lit(g[1]) and lit(g[2])
        step = [x if value[x] else x + 1 for x in [lt[0] for lt in latches] + inputs]
        out.append(" ".join(str(x) for x in step + [0]))
        nexts = [lit(lt[1]) for lt in latches]
        for lt, v in zip(latches, nexts):
            value[lt[0]] = v
    out.append("0")
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
