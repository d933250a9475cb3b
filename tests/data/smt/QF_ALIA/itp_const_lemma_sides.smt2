; The write of e0 + 1 = 6 at i3 cannot equal the constant array of 2: the
; refutation goes through a constant-array lemma whose premise is b's and
; whose conclusion is common, so a's side of the split is the negated
; conclusion. With shared atoms on a's side the interpolant must still
; follow from a (--check-itp checks both halves).
(set-option :config interpolation=true)
(set-option :config dpll.interpolation_mode=2)
(set-logic QF_ALIA)
(declare-fun a0 () (Array Int Int))
(declare-fun i3 () Int)
(declare-fun e0 () Int)
(assert (! (and (= e0 5) (= (select a0 i3) e0)) :interpolation-group a))
(assert (! (= (store a0 i3 (+ e0 1)) ((as const (Array Int Int)) 2)) :interpolation-group b))
(check-sat)
(get-interpolant (a))
