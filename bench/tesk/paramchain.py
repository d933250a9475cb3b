"""The inverter chain the parametric benchmarks check: an array of n
inverters between x and y, under the given parameters and assumption."""


def chain(params, assumption, negate, last=None):
    """With last (x or !x), a fan instead: every inverter but the last reads
    x, the last one (named through n) reads last, and y is r[0]'s output,
    so that the verdict depends on whether n is 1."""
    decls = "\n".join(f"    PARAMETER {p} : integer;" for p in params)
    assumptions = f"    PARAMETER ASSUMPTIONS {assumption};\n" if assumption else ""
    out = "!r[n - 1].outp" if negate else "r[n - 1].outp"
    connections = f"""    CONNECTION r[0].inp := x;
    CONNECTION r[i].inp := r[i - 1].outp for 1 <= i < n;
    CONNECTION y := {out};"""
    if last is not None:
        connections = f"""    CONNECTION r[i].inp := x for 0 <= i < n - 1;
    CONNECTION r[n - 1].inp := {last};
    CONNECTION y := {'!' if negate else ''}r[0].outp;"""
    return f"""COMPONENT system
  INTERFACE
{decls}
{assumptions}    INPUT PORT x : boolean;
    OUTPUT PORT y : boolean;
    CONTRACT pass
      assume: TRUE;
      guarantee: always (y <-> x);
  REFINEMENT
    SUB r : array (n) of Inv;
{connections}
    CONTRACT pass REFINEDBY r[i].inv for 0 <= i < n;

COMPONENT Inv
  INTERFACE
    INPUT PORT inp : boolean;
    OUTPUT PORT outp : boolean;
    CONTRACT inv
      assume: TRUE;
      guarantee: always (outp <-> !inp);
"""
