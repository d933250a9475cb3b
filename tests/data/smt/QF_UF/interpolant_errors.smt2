; A group name never used and an interpolant after a satisfiable check.
(set-option :config interpolation=true)
(set-logic QF_UF)
(declare-fun x () Bool)
(assert (! x :interpolation-group ga))
(check-sat)
(get-interpolant (ga))
