; An assumption the reader folds to a conjunction is assumed through a label
; of the driver's own: get-model prints the script's constants only.
(set-logic QF_LIA)
(declare-fun x () Int)
(declare-fun y () Int)
(assert (< x y))
(check-sat-assuming ((distinct x 3 y)))
(get-model)
