; 0 / y is the division-by-zero value of 0 where y is 0, unspecified like
; every quotient by zero, and x / y with x = 0 is that same value.
(set-option :produce-models true)
(set-logic QF_NRA)
(declare-fun x () Real)
(declare-fun y () Real)
(assert (= y 0.0))
(push 1)
; sat: the quotient 0 / 0 may be -2
(assert (< (/ 0.0 y) (- 1.0)))
(check-sat)
(pop 1)
(push 1)
; sat: x / y with x = 0 is that quotient too
(assert (= x 0.0))
(assert (< (/ x y) (- 1.0)))
(check-sat)
(pop 1)
(push 1)
; unsat: equal dividends give equal quotients
(assert (= x 0.0))
(assert (distinct (/ x y) (/ 0.0 y)))
(check-sat)
(pop 1)
(push 1)
; sat with a model that meets the assertion
(assert (= x 0.0))
(assert (> (/ x y) (- 1.0)))
(check-sat)
(get-value ((/ x y) (/ 0.0 y)))
(pop 1)
