-- The zemo implementation of Pass in offset.tpl: @0 is its first index.
MODULE main
VAR
  Pass_inst : Pass;
MODULE Pass
VAR
  j : array @0..@2 of boolean;
  q : array @0..@1 of 0..3;
  g : array @0..@1 of array @0..@1 of boolean;
DEFINE
  o0 := j[@0];
  o1 := j[@1];
  o2 := j[@2];
  p := q[@1];
  o3 := g[@1][@0];
  o4 := g[@0][@1];
  o5 := g[@1][@1];
