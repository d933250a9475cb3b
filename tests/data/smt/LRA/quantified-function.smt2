; An uninterpreted function applied to the quantified constant cannot be
; eliminated: the script stops, naming the constant.
(set-logic LRA)
(declare-fun f (Real) Real)
(declare-fun y () Real)
(assert (exists ((x Real)) (and (< y x) (> (f x) 0.0))))
(check-sat)
