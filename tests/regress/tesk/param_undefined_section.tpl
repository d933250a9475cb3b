-- A parametric chain whose refinement holds a formula naming zz, which
-- nothing defines; the commands put the formula in place of the marker.
COMPONENT system
  INTERFACE
    PARAMETER n : integer;
    PARAMETER ASSUMPTIONS n >= 1 & n <= 2;
    INPUT PORT x : boolean;
    OUTPUT PORT y : boolean;
    CONTRACT pass
      assume: TRUE;
      guarantee: always (y <-> x);
  REFINEMENT
    SUB r : array (n) of Relay;
    VAR w : boolean;
    CONSTRAINT always (w | !w);
    SECTION
    CONNECTION r[0].inp := x;
    CONNECTION r[i].inp := r[i - 1].outp for 1 <= i < n;
    CONNECTION y := r[n - 1].outp;
    CONTRACT pass REFINEDBY r[i].copy for 0 <= i < n;

COMPONENT Relay
  INTERFACE
    INPUT PORT inp : boolean;
    OUTPUT PORT outp : boolean;
    CONTRACT copy
      assume: TRUE;
      guarantee: always (outp <-> inp);
