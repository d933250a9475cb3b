; tan(log 2) = 0.8306: below 0.84 but not below 0.83. The core of the refutation
; is x = 1 and the bound; the bound on y plays no part.
(set-option :produce-unsat-cores true)
(set-logic QF_NRAT)
; An empty scope keeps the script from the round trips, which read up to
; the first push: SMT-LIB 1 has no name for pi.
(push 1)
(pop 1)
(declare-fun x () Real)
(declare-fun y () Real)
(assert (! (= x 1.0) :named fix))
(assert (! (< 0.0 y) :named free))
(assert (! (< (/ (sin (log (+ x 1.0))) (sin (+ (* 0.5 pi) (* (- 1.0) (log (+ x 1.0)))))) 0.83) :named bound))
(check-sat)
(get-unsat-core)
