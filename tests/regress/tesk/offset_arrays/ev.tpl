-- Arrays of events connected element by element, from @0: an input with
-- one element free and an output built from a subcomponent output array.
-- ev_twin.kyv is the same system over scalar events.
COMPONENT system
  INTERFACE
    INPUT PORT e : event;
    INPUT PORT d : array @0..@1 of event;
    OUTPUT PORT f : array @0..@1 of event;
    OUTPUT PORT u : event;
    CONTRACT wires
      assume: TRUE;
      guarantee: always ((f[@0] <-> e) and (f[@1] <-> d[@0]));
    CONTRACT crossed
      assume: TRUE;
      guarantee: always (f[@1] <-> e);
    CONTRACT free
      assume: TRUE;
      guarantee: always (u <-> e);
  REFINEMENT
    SUB a : Pass;
    CONNECTION a.i[@0] := e;
    CONNECTION a.i[@1] := d[@0];
    CONNECTION f[@0] := a.o[@0];
    CONNECTION f[@1] := a.o[@1];
    CONNECTION u := a.p;
    CONTRACT wires REFINEDBY a.k;
    CONTRACT crossed REFINEDBY a.k;
    CONTRACT free REFINEDBY a.k;
COMPONENT Pass
  INTERFACE
    INPUT PORT i : array @0..@2 of event;
    OUTPUT PORT o : array @0..@1 of event;
    OUTPUT PORT p : event;
    CONTRACT k
      assume: TRUE;
      guarantee: always ((o[@0] <-> i[@0]) and (o[@1] <-> i[@1]) and (p <-> i[@2]));
