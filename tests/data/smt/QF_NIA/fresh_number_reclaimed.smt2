; Rounded tightenings over mixed rows are retracted after each integer check,
; and their slack variables give every later number back: a fresh variable
; of the equalities recycled from there was read as a slack variable, and the
; bound its rewrite made refuted this satisfiable script.
(set-logic QF_NIA)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(assert (<= x0 8))
(assert (<= (- 8) x1))
(assert (< (+ (* (- 2) x2) (* x0 x2)) 13))
(assert (= (+ (* (- 1) x2) (* (- 2) (* x2 x2))) (- 28)))
(assert (= (+ (* (- 3) x0) (* (- 2) (div (* x0 x2) x1)) (* (- 1) (* (* x2 x2) x1))) (- 47)))
(assert (< (+ (* (- 1) (* x2 x1)) (* 2 (* x2 x1))) (- 11)))
(check-sat)
