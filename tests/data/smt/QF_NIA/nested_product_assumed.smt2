; Dividing by x1, which may be 0, makes the dividend x0*(x1*x1) an argument
; of the quotient by 0, so its value must be exact. The search under the
; assumption reaches a model where it is off only through x1*x1, whose own
; atoms hold: only the lemmas of x1*x1 cut that model off.
(set-logic QF_NIA)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(assert (<= x1 8))
(assert (distinct (div (* (* x1 x0) x1) x1) 3))
(assert (<= x1 19))
(assert (>= x0 x1))
(assert (<= (+ (mod x1 x0) x0) 3))
(check-sat-assuming ((! (= x0 x0) :named a_1) (not (= (ite (< (+ 4 (* (- 2) (* x1 x1))) 1) 0 1) 1))))
