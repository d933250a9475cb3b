; No model holds the true values of exp: the model cannot be printed.
(set-option :produce-models true)
(set-logic QF_NRAT)
(declare-fun x () Real)
(assert (> (exp x) 2.0))
(assert (< x 1.0))
(check-sat)
(get-value (x))
