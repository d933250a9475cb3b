; Arrays over Bool are refused at the declaration's line.
(set-logic QF_AUFLIA)
(declare-fun a () (Array Bool Int))
(declare-fun p () Bool)
(assert (= (select a p) 1))
(check-sat)
