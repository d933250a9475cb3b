; Two orders of a swap are the same array: the refutation needs an
; extensionality lemma, whose witness index is a constant of no group. Its
; atoms join a group, so the walk reaches the extensionality lemma, which has
; no interpolant, instead of taking them for AB-mixed equalities to split.
(set-option :config interpolation=true)
(set-logic QF_AX)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a1 () (Array Index Element))
(declare-fun i0 () Index)
(declare-fun i1 () Index)
(declare-fun e0 () Element)
(assert (! (not (= (store (store a1 i0 (select a1 i1)) i1 (select a1 i0)) (store (store a1 i1 (select a1 i0)) i0 (select a1 i1)))) :interpolation-group g1))
(assert (! (= (select a1 i1) e0) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
