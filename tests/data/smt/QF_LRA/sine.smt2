(declare-fun x () Real)
(assert (> (sin x) 1.0))
(check-sat)
