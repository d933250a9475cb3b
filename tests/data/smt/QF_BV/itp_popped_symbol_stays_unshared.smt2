; b0 and y occur only in a formula of g2 inside a popped shallow point.
; The solver keeps its atoms; an interpolant asked after the pop must not
; put them in g2 by their symbols alone, or once the same formula comes
; back in g1 its atoms look shared and the interpolant of g1 names b0 and
; y, which no formula of g2 in scope speaks.
(set-logic QF_BV)
(declare-fun x () (_ BitVec 2))
(declare-fun y () (_ BitVec 2))
(declare-fun b0 () Bool)
(assert (! (bvult x #b11) :interpolation-group g2))
(assert (! (= #b01 #b01) :interpolation-group g1))
(push 1)
(assert (! (and b0 (bvult y x)) :interpolation-group g2))
(check-sat)
(pop 1)
(push 1)
(check-sat-assuming ((bvult x #b00)))
(get-interpolant (g1))
(assert (! (and b0 (bvult y x)) :interpolation-group g1))
(check-sat-assuming ((= x #b00)))
(get-interpolant (g1))
