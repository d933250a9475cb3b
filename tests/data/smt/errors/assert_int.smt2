; An Int asserted at the top level is no formula.
(set-logic QF_LIA)
(declare-fun x () Int)
(assert x)
(check-sat)
