(set-logic QF_UF)
(declare-fun a () Bool)
(pop 1)
