; The reads get their values from arithmetic, which has no atom yet when
; the first lemma makes a read congruent to another: told later, that
; equality must still hold in the model.
(set-logic QF_AUFLIA)
(declare-fun a0 () (Array Int Int))
(declare-fun a1 () (Array Int Int))
(declare-fun i0 () Int)
(declare-fun i1 () Int)
(assert (= a1 (store (store a0 i1 (select a1 i0)) i0 (select a1 2))))
(assert (= (store a1 i0 1) a1))
(check-sat)
