; The inner quantifier's constant x is under an uninterpreted function with
; the outer one's x1: the refusal names both as the script wrote them.
(set-logic LRA)
(declare-fun f (Real Real) Real)
(declare-fun y () Real)
(assert (exists ((x1 Real)) (and (< y x1) (exists ((x Real)) (> (f x x1) 0.0)))))
(check-sat)
