; The first check's refutation holds at the root: x2 - x0 >= 5 against the
; equality x2 = x0 that congruence hands to the arithmetic inside the pushed
; point, as a constraint of its own. The pop retracts that constraint while the
; solver keeps the refutation and answers the second check from it. That proof
; names a constraint that is gone, so the check is repeated on a solver of its
; own, whose refutation gives the interpolant x2 - x0 >= 5.
(set-option :config interpolation=true)
(set-logic QF_RDL)
(declare-fun x0 () Real)
(declare-fun x1 () Real)
(declare-fun x2 () Real)
(assert (! (>= (- x2 x0) 5.0) :interpolation-group g1))
(assert (! (< (- x1 x0) (- 9.0)) :interpolation-group g2))
(assert (! (= (- x2 x0) 0.0) :interpolation-group g2))
(push 1)
(assert (! (> (- x1 x2) (- 5.0)) :interpolation-group g1))
(check-sat)
(pop 1)
(check-sat)
(get-interpolant (g1))
