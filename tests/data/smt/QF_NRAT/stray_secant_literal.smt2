; Satisfiable (x0 = -0.2, x1 = 1.3 meets every assertion by more than 0.27).
; Refuting models near x0 = 0.0425, the search leaves a secant's atom of
; exp x0 false where x0 is below the secant's interval, so that every model
; keeps exp x0 under a line the curve lies above there; read at the true
; values the problem's own literals hold, and the lemma's literal must not
; keep the answer from sat.
(set-logic QF_NRAT)
(declare-fun x0 () Real)
(declare-fun x1 () Real)
(assert (< (- 1.8) x0 0.19999999999999996))
(assert (< 0.7 x1 2.7))
(assert (> (+ (+ x1 x0) (exp x0)) (- 1.6)))
(assert (>= (+ (exp x1) (sin x0)) 2.6))
(assert (> (+ (sin (+ x1 pi)) (* (exp x0) (sin x0))) (- 1.4)))
(check-sat)
