; e^0.8 > 2 gives a model; e^0.5 < 1.65 leaves none.
(set-logic QF_NRAT)
(declare-fun x () Real)
(assert (> (exp x) 2.0))
(assert (< x 1.0))
(check-sat)
(assert (< x 0.5))
(check-sat)
