; The lexicographic engine's exact steps check the objective under backtrack
; points of their own; one of those checks refutes its point at the root,
; the equality solver tells its atoms again at the root, and popping the
; next point retracts them from under the levels above. The search levels
; opened after that must still leave the equality solver when the search
; backtracks: the equality between f x and the if-then-else, decided true
; and refuted, stayed merged and refuted the problem (optimum 0).
(set-logic QF_UFLIA)
(declare-fun x () Int)
(declare-fun y () Int)
(declare-fun f (Int) Int)
(assert (and (<= (- 7) y) (< y 0)))
(assert (and (<= 1 (f x)) (< (f x) 6)))
(assert (and (<= (- 2) (f y)) (< (f y) 0)))
(assert (>= (+ (* (- 2) x) (* 0 y)) 2))
(minimize (ite (<= (+ (* 1 x) (* 2 y)) (- 1)) (+ (* 0 x) (* 0 y)) (f x)))
(check-sat)
(get-objectives)
