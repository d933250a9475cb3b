; With proofs the internal branch and bound searches over the original
; constraints, so its model gives the eliminated variables their values
; directly: 7 x1 + 3 x2 + 15 x3 = 22 has the one solution (1, 0, 1) in the
; box, and the model must meet the bounds, not only the equation.
(set-option :produce-models true)
(set-logic QF_LIA)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun x3 () Int)
(assert (and (<= 0 x1) (<= x1 1)))
(assert (and (<= 0 x2) (<= x2 3)))
(assert (and (<= 0 x3) (<= x3 1)))
(push 1)
; sat
(assert (= (+ (* 7 x1) (* 3 x2) (* 15 x3)) 22))
(check-sat)
(get-value (x1 x2 x3))
(pop 1)
(push 1)
; sat: x1 = x2 = x3 = 1
(assert (= (+ (* 7 x1) (* 3 x2) (* 15 x3)) 25))
(check-sat)
(get-value (x1 x2 x3))
(pop 1)
(push 1)
; unsat: 30 is out of reach
(assert (= (+ (* 7 x1) (* 3 x2) (* 15 x3)) 30))
(check-sat)
(pop 1)
