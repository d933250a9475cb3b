"""What the random script generators share: the Boolean structure over
their atoms and the push/pop rounds of checks. Imported by gen-uf.py,
gen-bv.py and gen-arr.py; the same random draws in the same order as each
of them made on its own, so a seed still gives the same script.
"""


def formula(rng, leaf, depth, leaf_below, ops, negate):
    """A formula of connectives over leaf().

    One draw r picks the shape: a leaf when depth is 0 or r < leaf_below
    (negated with probability negate), else the first (bound, op) of ops
    with r < bound, op one of "or", "and", "=>" (two subformulas) or "not".
    """
    r = rng.random()
    if depth == 0 or r < leaf_below:
        a = leaf()
        return f"(not {a})" if rng.random() < negate else a
    op = next(o for bound, o in ops if r < bound)

    def sub():
        return formula(rng, leaf, depth - 1, leaf_below, ops, negate)

    if op == "not":
        return f"(not {sub()})"
    return f"({op} {sub()} {sub()})"


def push_pop_rounds(rng, out, rounds, assertion, assuming, after=None):
    """Appends rounds of push, one to three assertions, a check, half of the
    time a check under assuming()'s literals, and pop; after each round, with
    after given, zero or one assertion of after()."""
    for _ in range(rounds):
        out.append("(push 1)")
        out += [f"(assert {assertion()})" for _ in range(rng.randint(1, 3))]
        out.append("(check-sat)")
        if rng.random() < 0.5:
            out.append(f"(check-sat-assuming ({assuming()}))")
        out.append("(pop 1)")
        if after is not None:
            out += [f"(assert {after()})" for _ in range(rng.randint(0, 1))]
