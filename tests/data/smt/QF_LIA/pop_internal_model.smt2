; The internal search's model of a frame must not outlive the frame's pop
; (it named constraints that the pop retracts).
(set-logic QF_LIA)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(assert (< (+ x0 (* (- 2) x1)) (- 19)))
(assert (and (< (+ (* (- 7) x1) (* 3 x0)) 13) (>= (+ (* 5 x1) x0) (- 24))))
(check-sat)
(push 1)
(assert (> (+ x0 (* 2 x1)) 17))
(check-sat)
(pop 1)
(check-sat)
