; b0 is eliminated at the first check; the second check's clause over it marks
; it as a problem variable, which made it a decision variable again. The
; search decided it false, the model extension then read that value as
; satisfying b0's saved clause and set it true, against the first assertion
; (generated, seed 115).
(set-logic QF_UFBV)
(set-option :produce-models true)
(declare-fun v2_0 () (_ BitVec 2))
(declare-fun v2_2 () (_ BitVec 2))
(declare-fun v4_0 () (_ BitVec 4))
(declare-fun v4_1 () (_ BitVec 4))
(declare-fun g2 ((_ BitVec 2) (_ BitVec 2)) (_ BitVec 2))
(declare-fun b0 () Bool)
(assert (=> (and b0 (bvuge v4_0 v4_1)) (distinct #b00 v2_2 #b10)))
(check-sat)
(assert (bvule v2_0 (g2 v2_2 #b00)))
(assert (or b0 (bvslt #x0 v4_1)))
(check-sat)
(get-value (b0 v4_0 v4_1 v2_2 v2_0 (g2 v2_2 #b00)))
