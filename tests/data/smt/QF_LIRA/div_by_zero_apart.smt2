; The integer quotient by zero is no floor of the real one.
(set-logic QF_LIRA)
(declare-fun x () Int)
(assert (= x 2))
; sat
(assert (= (div x 0) 3))
(assert (= (/ (to_real x) 0.0) 0.5))
(check-sat)
