; BMC's query along the counter x = 0, 1, 2 for exp(log(x - 1)) > x - 1:
; log(x - 1) is free at x = 0 and 1 (the encoding asks only x - 1 <= 0 or
; exp(log(x - 1)) = x - 1), and exp of it is positive, so the property
; holds there; at x = 2 exp(log 1) = 1 is not above 1. The atoms over
; log(-1) and log(0) that the first checks leave must not keep the true
; values from settling the last one.
(set-logic QF_NRAT)
(declare-fun x0 () Real)
(declare-fun x1 () Real)
(declare-fun x2 () Real)
(declare-fun b0 () Bool)
(declare-fun b1 () Bool)
(declare-fun b2 () Bool)
(assert (= x0 0.0))
(assert (= b0 (not (> (exp (log (- x0 1.0))) (- x0 1.0)))))
(check-sat-assuming (b0))
(assert (not b0))
(assert (= x1 (ite (< x0 4.0) (+ x0 1.0) 0.0)))
(assert (= b1 (not (> (exp (log (- x1 1.0))) (- x1 1.0)))))
(check-sat-assuming (b1))
(assert (not b1))
(assert (= x2 (ite (< x1 4.0) (+ x1 1.0) 0.0)))
(assert (= b2 (not (> (exp (log (- x2 1.0))) (- x2 1.0)))))
(check-sat-assuming (b2))
