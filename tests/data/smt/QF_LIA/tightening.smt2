; x = 2y leaves x <= 1 and x >= 1 with the rational y = 1/2 only.
(set-logic QF_LIA)
(declare-fun x () Int)
(declare-fun y () Int)
(assert (= (- x (* 2 y)) 0))
(assert (<= x 1))
(assert (>= x 1))
(check-sat)
