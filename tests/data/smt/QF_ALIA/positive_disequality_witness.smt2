; a0 and a2 differ only at i2, where a2 holds e1. The equalities under the
; negated distinct occur only positively, so the one decided false need not
; hold: reads told apart by it are no proof that the arrays differ, and the
; extensionality lemma must still keep a2 and a0 apart in the model.
(set-logic QF_ALIA)
(declare-fun a0 () (Array Int Int))
(declare-fun a1 () (Array Int Int))
(declare-fun a2 () (Array Int Int))
(declare-fun i1 () Int)
(declare-fun i2 () Int)
(declare-fun e0 () Int)
(declare-fun e1 () Int)
(assert (= a2 (store a0 i2 e1)))
(assert (not (= a2 a0)))
(assert (not (distinct e0 (select a0 i2) e1)))
(assert (= a1 (ite (<= (select a1 i1) e0) (store a2 i2 1) a2)))
(check-sat)
(get-value ((select a2 i2) (select a0 i2) e0 e1))
