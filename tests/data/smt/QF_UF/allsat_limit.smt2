; The driver's hook declines after two models: the enumeration aborts with
; the solver's error.
(set-logic QF_UF)
(declare-fun x () Bool)
(declare-fun y () Bool)
(declare-fun z () Bool)
(assert (or x y z))
(check-allsat (x y z))
