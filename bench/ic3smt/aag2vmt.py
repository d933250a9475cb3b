#!/usr/bin/env python3
"""Writes an ASCII AIGER circuit as a VMT transition system, independently of
the engines' own readers and converters.

  aag2vmt.py IN.aag OUT.vmt

Inputs become Boolean input variables i<v>, latches Boolean state variables
l<v> (next state l<v>.n), and-gates defined terms g<v>. A latch whose reset
is its own literal starts open; one whose next state is also itself is a
parameter and gets ":param true". The property (index 0) is the negation of
the first bad-state literal, or of the first output when there is none.
Justice, fairness and invariant constraints are refused.
"""
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    lines = open(sys.argv[1]).read().split("\n")
    head = lines[0].split()
    if head[0] != "aag":
        sys.exit("aag2vmt: not an ASCII AIGER file")
    m, ni, nl, no, na = (int(x) for x in head[1:6])
    extra = [int(x) for x in head[6:]] + [0, 0, 0, 0]
    nb, nc, nj, nf = extra[:4]
    if nc or nj or nf:
        sys.exit("aag2vmt: constraints, justice and fairness are not supported")
    pos = 1
    inputs = [int(lines[pos + k]) for k in range(ni)]
    pos += ni
    latches = [[int(x) for x in lines[pos + k].split()] for k in range(nl)]
    pos += nl
    outputs = [int(lines[pos + k]) for k in range(no)]
    pos += no
    bads = [int(lines[pos + k]) for k in range(nb)]
    pos += nb
    gates = {}
    for k in range(na):
        lhs, a, b = (int(x) for x in lines[pos + k].split())
        gates[lhs // 2] = (a, b)
    names = {}
    for i in inputs:
        names[i // 2] = "i%d" % (i // 2)
    for lat in latches:
        names[lat[0] // 2] = "l%d" % (lat[0] // 2)
    for g in gates:
        names[g] = "g%d" % g

    def lit(x):
        if x < 2:
            return "true" if x == 1 else "false"
        t = names[x // 2]
        return "(not %s)" % t if x & 1 else t

    out = []
    for i in inputs:
        out.append("(declare-fun %s () Bool)" % names[i // 2])
    params = []
    for lat in latches:
        v = names[lat[0] // 2]
        out.append("(declare-fun %s () Bool)(declare-fun %s.n () Bool)"
                   "(define-fun s%s () Bool (! %s :next %s.n))" % (v, v, v, v, v))
        reset = lat[2] if len(lat) > 2 else 0
        if lat[1] == lat[0] and reset == lat[0]:
            params.append(v)
    for k, p in enumerate(params):
        out.append("(define-fun par%d () Bool (! %s :param true))" % (k, p))
    # Gates in an order where each follows the gates it reads.
    done = set()

    def emit(g):
        stack = [(g, False)]
        while stack:
            v, ready = stack.pop()
            if v in done:
                continue
            a, b = gates[v]
            if ready:
                done.add(v)
                out.append("(define-fun %s () Bool (and %s %s))" % (names[v], lit(a), lit(b)))
                continue
            stack.append((v, True))
            for x in (a, b):
                if x // 2 in gates and x // 2 not in done:
                    stack.append((x // 2, False))

    for g in sorted(gates):
        emit(g)
    init = ["true"]
    trans = ["true"]
    for lat in latches:
        v = names[lat[0] // 2]
        reset = lat[2] if len(lat) > 2 else 0
        if reset in (0, 1):
            init.append(v if reset == 1 else "(not %s)" % v)
        trans.append("(= %s.n %s)" % (v, lit(lat[1])))
    bad = bads[0] if bads else outputs[0]
    out.append("(define-fun init () Bool (! (and %s) :init true))" % " ".join(init))
    out.append("(define-fun trans () Bool (! (and %s) :trans true))" % " ".join(trans))
    out.append("(define-fun prop () Bool (! (not %s) :invar-property 0))" % lit(bad))
    out.append("(assert true)")
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
