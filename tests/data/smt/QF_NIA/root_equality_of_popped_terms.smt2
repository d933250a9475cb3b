; The point's division brings lemmas whose terms congruence finds equal at
; the root: the arithmetic solver gets that equality as a constraint of the
; root level. Popping the point retracts the terms and the constraint's id
; with them, so the constraint must leave the simplex stack too; left there,
; the integer checks of the last check read a constraint that no longer
; exists.
(set-logic QF_NIA)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(assert (>= x0 5))
(assert (>= (mod x1 x0) 2))
(assert (distinct (* x0 x0) 0))
(check-sat)
(push 1)
(assert (= (div x0 x1) 5))
(check-sat)
(pop 1)
(check-sat)
