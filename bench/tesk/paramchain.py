"""The inverter chain the parametric benchmarks check: an array of n
inverters between x and y, under the given parameters and assumption."""


def chain(params, assumption, negate):
    decls = "\n".join(f"    PARAMETER {p} : integer;" for p in params)
    assumptions = f"    PARAMETER ASSUMPTIONS {assumption};\n" if assumption else ""
    out = "!r[n - 1].outp" if negate else "r[n - 1].outp"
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
    CONNECTION r[0].inp := x;
    CONNECTION r[i].inp := r[i - 1].outp for 1 <= i < n;
    CONNECTION y := {out};
    CONTRACT pass REFINEDBY r[i].inv for 0 <= i < n;

COMPONENT Inv
  INTERFACE
    INPUT PORT inp : boolean;
    OUTPUT PORT outp : boolean;
    CONTRACT inv
      assume: TRUE;
      guarantee: always (outp <-> !inp);
"""
