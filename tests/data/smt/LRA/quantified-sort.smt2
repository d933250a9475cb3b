; A quantifier over a sort without elimination stops the script.
(set-logic LRA)
(declare-sort U 0)
(declare-fun y () Real)
(assert (exists ((u U)) (= u u)))
(check-sat)
