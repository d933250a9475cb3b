; Only the assumption names a1. The array lemmas over it must not join g1
; by their other symbols: a1 would then look shared and reach the
; interpolant, although no formula of g1 speaks it.
(set-option :config interpolation=true)
(set-logic QF_ALIA)
(declare-fun a1 () (Array Int Int))
(declare-fun a2 () (Array Int Int))
(declare-fun i2 () Int)
(assert (! (= (select a2 i2) 0) :interpolation-group g1))
(assert (! (<= 0 i2) :interpolation-group g2))
(check-sat-assuming ((= (store a1 i2 1) a2)))
(get-interpolant (g1))
(check-sat)
