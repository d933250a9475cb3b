#!/usr/bin/env python3
"""Evaluates a Boolean parameter region printed by ic3smt-check (SMT-LIB 2
text over and, or, not, true, false and the parameters) at one valuation.

  eval-region.py REGION NAME=0|1 ...

Prints 1 when the valuation lies inside the region, else 0.
"""
import sys


def parse(tokens):
    tok = tokens.pop(0)
    if tok != "(":
        return tok
    out = []
    while tokens[0] != ")":
        out.append(parse(tokens))
    tokens.pop(0)
    return out


def value(e, env, lets):
    if isinstance(e, str):
        if e in lets:
            return lets[e]
        return {"true": True, "false": False}.get(e, env.get(e))
    head = e[0]
    if head == "let":
        inner = dict(lets)
        for name, bound in e[1]:
            inner[name] = value(bound, env, lets)
        return value(e[2], env, inner)
    args = [value(a, env, lets) for a in e[1:]]
    if head == "not":
        return not args[0]
    if head == "and":
        return all(args)
    if head == "or":
        return any(args)
    if head == "=":
        return args[0] == args[1]
    sys.exit("eval-region.py: unknown operator " + head)


def main():
    text = sys.argv[1].replace("(", " ( ").replace(")", " ) ").split()
    env = {}
    for a in sys.argv[2:]:
        name, bit = a.split("=")
        env[name] = bit == "1"
    print(1 if value(parse(text), env, {}) else 0)


if __name__ == "__main__":
    main()
