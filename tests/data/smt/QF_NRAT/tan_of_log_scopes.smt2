; BMC's query along the counter x = 0, 1, 2, 3: tan(log(x + 1)) < 2 holds
; at x = 0 (tan 0 = sin 0 / sin(pi/2) = 0) and x = 2 (1.96) and fails at
; x = 3 (tan(log 4) = 5.3). The first check leaves atoms over sin(pi/2 -
; log 1), exactly 1, which the true values must settle in the later one;
; there the products of each divisor and its quotient draw tangents towards
; irrational points while the trail waits on the wrong side of them.
(set-logic QF_NRAT)
(declare-fun x0 () Real)
(declare-fun x2 () Real)
(declare-fun x3 () Real)
(declare-fun b0 () Bool)
(declare-fun b3 () Bool)
(assert (= x0 0.0))
(assert (= b0 (not (< (/ (sin (log (+ x0 1.0))) (sin (+ (* 0.5 pi) (* (- 1.0) (log (+ x0 1.0)))))) 2.0))))
(check-sat-assuming (b0))
(assert (not b0))
(assert (= x2 2.0))
(assert (= x3 3.0))
(assert (< (/ (sin (log (+ x2 1.0))) (sin (+ (* 0.5 pi) (* (- 1.0) (log (+ x2 1.0)))))) 2.0))
(assert (= b3 (not (< (/ (sin (log (+ x3 1.0))) (sin (+ (* 0.5 pi) (* (- 1.0) (log (+ x3 1.0)))))) 2.0))))
(check-sat-assuming (b3))
