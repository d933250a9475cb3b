(set-logic QF_LRA)
(declare-fun x () Real)
(assert (= (exp 0.0) 2.0))
(check-sat)
