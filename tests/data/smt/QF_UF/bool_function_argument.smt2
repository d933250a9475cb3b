; Functions of Bool arguments are refused at the declaration's line.
(set-logic QF_UF)
(declare-fun f (Bool) Bool)
(declare-fun p () Bool)
(assert (f p))
(check-sat)
