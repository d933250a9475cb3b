; A constant-array lemma found after theory combination is not local, yet
; its atoms are over shared symbols: they join the groups, and the
; interpolant follows from the lemma instead of failing.
(set-option :config interpolation=true)
(set-logic QF_ALIA)
(declare-fun a0 () (Array Int Int))
(declare-fun a2 () (Array Int Int))
(declare-fun i1 () Int)
(declare-fun e1 () Int)
(assert (! (= (ite (distinct e1 (select a0 i1)) a2 (store a0 i1 1)) (store ((as const (Array Int Int)) 0) (+ i1 2) 1)) :interpolation-group g1))
(assert (! (= (select a0 i1) e1) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
