; An assumption's read through an if-then-else is rewritten at its check over
; two constants that assertions substituted away, one (q) by a formula over
; the other (r). The step over q must be replayed after the one over r even
; though the read's replacement meets r first: q's value follows r's (true),
; not a default r took before its own step.
(set-logic QF_AUFLIA)
(declare-fun p () Bool)
(declare-fun q () Bool)
(declare-fun r () Bool)
(declare-fun s () Bool)
(declare-fun g (Int Int) Int)
(declare-fun c () (Array Int Int))
(declare-fun d () (Array Int Int))
(assert (= q (and r s)))
(check-sat)
(assert r)
(check-sat-assuming ((= (select (ite p c d) (g (ite q 1 0) (ite r 2 3))) 7) s))
; r and s hold, so q does too.
(get-value (q r s))
