; An interpolant after check-sat-assuming is one of the assertions with the
; assumptions: an assumed literal goes with the side its atom occurs on. p
; occurs only in g1, so with A = g1 it goes with A (A alone does not give
; x2 - x0 >= 5), and with A = g2 it goes with B (B alone is satisfied with p
; false beside any interpolant).
(set-option :config interpolation=true)
(set-logic QF_RDL)
(declare-fun p () Bool)
(declare-fun x0 () Real)
(declare-fun x1 () Real)
(declare-fun x2 () Real)
(assert (! (=> p (>= (- x2 x0) 5.0)) :interpolation-group g1))
(assert (! (< (- x1 x0) (- 9.0)) :interpolation-group g2))
(assert (! (= (- x2 x0) 0.0) :interpolation-group g2))
(check-sat-assuming (p))
(get-interpolant (g1))
(get-interpolant (g2))
