; Two array-valued reads of m1 at indices made equal are one array by
; congruence alone, with no equality between arrays asserted: a read of
; one must meet the other's cells, or the model makes m1 at e0 equal to
; (store a2 e1 e1) after all.
(set-logic QF_AUFLIA)
(declare-fun a2 () (Array Int Int))
(declare-fun m1 () (Array Int (Array Int Int)))
(declare-fun e0 () Int)
(declare-fun e1 () Int)
(assert (= (select (select m1 e1) e0) e1))
(assert (= (select m1 e1) a2))
(assert (not (= (select m1 e0) (store a2 e1 e1))))
(assert (= a2 (store (store a2 e0 1) e1 e0)))
(check-sat)
(get-value (e0 e1))
