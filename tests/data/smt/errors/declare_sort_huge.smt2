(set-logic QF_UF)
(declare-sort S 99999999999)
