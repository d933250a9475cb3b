; Without --opt the optimization commands are refused.
(set-logic QF_BV)
(declare-fun x () (_ BitVec 4))
(check-sat)
(minimize x)
