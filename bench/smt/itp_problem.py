"""Turns a generated script into an interpolation problem: its declarations,
its assertions alternately in the groups g1 and g2 (or ungrouped, for the
plain check to compare with), one check-sat and, when asked, the
interpolant of g1. Shared by the cost benchmarks.
"""


def interpolation_problem(text, ask, groups=True):
    decls, asserts = [], []
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("(declare") or line.startswith("(set-logic"):
            decls.append(line)
        elif line.startswith("(assert "):
            asserts.append(line[len("(assert "):-1])
    out = list(decls)
    for k, a in enumerate(asserts):
        out.append(f"(assert (! {a} :interpolation-group g{1 + k % 2}))" if groups else f"(assert {a})")
    out.append("(check-sat)")
    if ask:
        out.append("(get-interpolant (g1))")
    return "\n".join(out) + "\n"
