; A theory lemma that already holds on the level of the backtrack point
; (its atom was implied there by an earlier copy of the same lemma) must
; not send the search below that level: the theory forgets the lemma as it
; backtracks, hands it in again once the point is placed again, and the
; search never gets past the point.
(set-logic QF_UFBV)
(declare-fun a () (_ BitVec 1))
(declare-fun b () (_ BitVec 1))
(declare-fun c () (_ BitVec 1))
(declare-fun g ((_ BitVec 1) (_ BitVec 1)) (_ BitVec 1))
(assert (= (bvsmod a c) #b0))
(assert (= (bvsub #b1 c) (bvor b c)))
(push 1)
(assert (bvult (bvxnor (g #b1 c) (g b b)) (bvnot c)))
(check-sat)
(pop 1)
(assert (= (g #b1 c) (g b b)))
(check-sat)
