; A name declared inside a scope is unknown after its pop.
(set-logic QF_LIA)
(push 1)
(declare-fun y () Int)
(assert (> y 0))
(pop 1)
(assert (> y 1))
(check-sat)
