(declare-fun x () Int)
(assert x)
(check-sat)
