; Interpolants under shallow incrementality, where every point is a label
; constant that guards the formulas asserted inside it and that the check
; assumes false while the point is open. An interpolant that named a label
; would mention a symbol the script never declared, and be no interpolant
; of the formulas asserted.
(set-logic QF_LRA)
(declare-fun x () Real)
(declare-fun y () Real)
(declare-fun p () Bool)
(assert (! (<= x y) :interpolation-group g1))
(push 1)
(assert (! (or p (<= y 0)) :interpolation-group g1))
(assert (! (< 0 x) :interpolation-group g2))
(check-sat)
(push 1)
(assert (! (not p) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
(get-interpolant (g2))
