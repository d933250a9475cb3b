; Without any atom the one model is the empty assignment.
(set-logic QF_UF)
(check-allsat ())
(declare-fun p () Bool)
(declare-fun q () Bool)
(assert (or p q))
(check-allsat (p q))
