; Strict integer bounds are one unit apart: 2 < x < 3 has no integer, nor
; has 1 < 4(x - y) < 3; both have rational solutions.
(set-logic QF_LIA)
(declare-fun x () Int)
(declare-fun y () Int)
(push 1)
(assert (< 2 x))
(assert (or (< x 3) (> (+ x y) 10)))
(assert (< (+ x y) 11))
(check-sat)
(pop 1)
(assert (< (* 4 x) (+ (* 4 y) 3)))
(assert (> (* 4 x) (+ (* 4 y) 1)))
(check-sat)
