-- Arrays connected element by element whose index ranges start at @0
-- (the scripts here write copies of this template starting at 1, 2 and
-- -1): a Boolean and an integer input of a subcomponent with one element
-- free, an input array of arrays with one row connected whole, one element
-- alone and one left free, and an output array built from three
-- subcomponent outputs. offset_twin.kyv is the same system over scalars.
COMPONENT system
  INTERFACE
    INPUT PORT x : boolean;
    INPUT PORT n : 0..3;
    INPUT PORT h : array @0..@1 of boolean;
    OUTPUT PORT m : array @0..@2 of boolean;
    OUTPUT PORT y : boolean;
    OUTPUT PORT z : boolean;
    OUTPUT PORT w : 0..3;
    OUTPUT PORT r : boolean;
    OUTPUT PORT s : boolean;
    OUTPUT PORT v : boolean;
    CONTRACT out
      assume: TRUE;
      guarantee: always ((m[@0] <-> x) and (m[@1] <-> !x) and (m[@2] <-> x));
    CONTRACT swapped
      assume: TRUE;
      guarantee: always (m[@1] <-> x);
    CONTRACT pass
      assume: TRUE;
      guarantee: always ((y <-> !x) and w = n and (r <-> x) and (s <-> h[@1]));
    CONTRACT free
      assume: TRUE;
      guarantee: always (z <-> x);
    CONTRACT freeinner
      assume: TRUE;
      guarantee: always (v <-> x);
  REFINEMENT
    SUB a : Pass;
    SUB b : Copy;
    SUB c : Flip;
    CONNECTION a.j[@0] := x;
    CONNECTION a.j[@1] := !x;
    CONNECTION a.q[@1] := n;
    CONNECTION a.g[@0] := h;
    CONNECTION a.g[@1][@0] := x;
    CONNECTION y := a.o1;
    CONNECTION z := a.o2;
    CONNECTION w := a.p;
    CONNECTION r := a.o3;
    CONNECTION s := a.o4;
    CONNECTION v := a.o5;
    CONNECTION b.i := x;
    CONNECTION c.i := x;
    CONNECTION m[@0] := b.o;
    CONNECTION m[@1] := c.o;
    CONNECTION m[@2] := a.o0;
    CONTRACT out REFINEDBY a.k, b.k, c.k;
    CONTRACT swapped REFINEDBY a.k, b.k, c.k;
    CONTRACT pass REFINEDBY a.k;
    CONTRACT free REFINEDBY a.k;
    CONTRACT freeinner REFINEDBY a.k;
COMPONENT Pass
  INTERFACE
    INPUT PORT j : array @0..@2 of boolean;
    INPUT PORT q : array @0..@1 of 0..3;
    INPUT PORT g : array @0..@1 of array @0..@1 of boolean;
    OUTPUT PORT o0 : boolean;
    OUTPUT PORT o1 : boolean;
    OUTPUT PORT o2 : boolean;
    OUTPUT PORT p : 0..3;
    OUTPUT PORT o3 : boolean;
    OUTPUT PORT o4 : boolean;
    OUTPUT PORT o5 : boolean;
    CONTRACT k
      assume: TRUE;
      guarantee: always ((o0 <-> j[@0]) and (o1 <-> j[@1]) and (o2 <-> j[@2]) and
                         p = q[@1] and (o3 <-> g[@1][@0]) and (o4 <-> g[@0][@1]) and
                         (o5 <-> g[@1][@1]));
COMPONENT Copy
  INTERFACE
    INPUT PORT i : boolean;
    OUTPUT PORT o : boolean;
    CONTRACT k
      assume: TRUE;
      guarantee: always (o <-> i);
COMPONENT Flip
  INTERFACE
    INPUT PORT i : boolean;
    OUTPUT PORT o : boolean;
    CONTRACT k
      assume: TRUE;
      guarantee: always (o <-> !i);
