-- The outputs f and l of two relays whose contracts promise nothing agree at
-- the start only if the refinement's formula says so: the marker takes a
-- formula equating r[0].outp with r[n - 2].outp, which is r[1].outp for
-- n = 3 and r[0].outp itself for n = 2.
COMPONENT system
  INTERFACE
    PARAMETER n : integer;
    PARAMETER ASSUMPTIONS n >= 2 & n <= 3;
    INPUT PORT x : boolean;
    OUTPUT PORT f : boolean;
    OUTPUT PORT l : boolean;
    CONTRACT agree
      assume: TRUE;
      guarantee: f <-> l;
  REFINEMENT
    SUB r : array (n) of Relay;
    SECTION
    CONNECTION r[i].inp := x for 0 <= i < n;
    CONNECTION f := r[0].outp;
    CONNECTION l := r[1].outp;
    CONTRACT agree REFINEDBY r[i].free for 0 <= i < n;

COMPONENT Relay
  INTERFACE
    INPUT PORT inp : boolean;
    OUTPUT PORT outp : boolean;
    CONTRACT free
      assume: TRUE;
      guarantee: TRUE;
