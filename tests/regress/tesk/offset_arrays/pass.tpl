-- The template of the implementation of Pass in offset.tpl: @0 is its first index.
MODULE Pass(j, q, g)
DEFINE
  o0 := j[@0];
  o1 := j[@1];
  o2 := j[@2];
  p := q[@1];
  o3 := g[@1][@0];
  o4 := g[@0][@1];
  o5 := g[@1][@1];
MODULE main
VAR
  j : array @0..@2 of boolean;
  q : array @0..@1 of 0..3;
  g : array @0..@1 of array @0..@1 of boolean;
  Pass_inst : Pass(j, q, g);
DEFINE
  o0 := Pass_inst.o0;
  o1 := Pass_inst.o1;
  o2 := Pass_inst.o2;
  p := Pass_inst.p;
  o3 := Pass_inst.o3;
  o4 := Pass_inst.o4;
  o5 := Pass_inst.o5;
