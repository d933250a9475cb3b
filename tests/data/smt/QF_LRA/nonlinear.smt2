(set-logic QF_NRA)
(declare-fun x () Real)
(assert (> (* x x) 2))
(check-sat)
