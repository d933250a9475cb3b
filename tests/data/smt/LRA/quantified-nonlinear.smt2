; A non-linear body keeps the linear logic's refusal.
(set-logic LRA)
(declare-fun y () Real)
(assert (exists ((x Real)) (= (* x y) 1.0)))
(check-sat)
