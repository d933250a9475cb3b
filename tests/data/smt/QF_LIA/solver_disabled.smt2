; With the solver disabled a check answers unknown without solving, and there
; is no model to ask for.
(set-logic QF_LIA)
(declare-fun x () Int)
(assert (> x 2))
(check-sat)
(get-value (x))
