; The assertions of g2 contradict each other, so their conjunction is built
; as false, yet both name a0 and a1: the interpolant over them speaks of
; shared symbols. The store of a read of the same place is a0 itself.
(set-option :config interpolation=true)
(set-logic QF_AX)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a0 () (Array Index Element))
(declare-fun a1 () (Array Index Element))
(declare-fun i1 () Index)
(assert (! (= a1 (store a0 i1 (select a0 i1))) :interpolation-group g1))
(assert (! (not (= a1 a0)) :interpolation-group g2))
(assert (! (= a0 a1) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
