; x = 1 fixes every application: tan(log 2) = sin(log 2) / sin(pi/2 - log 2)
; = 0.832, not below 1/2 (a model), and below 0.84 but not 0.83 (none).
; Without top-level propagation x = 1 stays an atom of the search and x a
; variable in the terms: the equality alone fixes them.
(set-logic QF_NRAT)
(declare-fun x () Real)
(assert (= x 1.0))
(push 1)
(assert (not (< (/ (sin (log (+ x 1.0))) (sin (+ (* 0.5 pi) (* (- 1.0) (log (+ x 1.0)))))) 0.5)))
(check-sat)
(pop 1)
(push 1)
(assert (< (/ (sin (log (+ x 1.0))) (sin (+ (* 0.5 pi) (* (- 1.0) (log (+ x 1.0)))))) 0.83))
(check-sat)
(pop 1)
(assert (< (/ (sin (log (+ x 1.0))) (sin (+ (* 0.5 pi) (* (- 1.0) (log (+ x 1.0)))))) 0.84))
(check-sat)
