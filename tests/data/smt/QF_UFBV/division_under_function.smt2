; An unsigned quotient of a term by itself occurs only under an uninterpreted
; function: its value in the model must be the one its circuit gives (all ones
; when the divisor is zero), or the function's table contradicts an assertion.
(set-logic QF_UFBV)
(declare-fun v1_0 () (_ BitVec 1))
(declare-fun v1_1 () (_ BitVec 1))
(declare-fun v1_2 () (_ BitVec 1))
(declare-fun v1_3 () (_ BitVec 1))
(declare-fun g1 ((_ BitVec 1) (_ BitVec 1)) (_ BitVec 1))
(assert (=> (bvule v1_0 (g1 (bvudiv v1_2 v1_2) v1_1)) (= v1_0 #b1)))
(assert (bvule (g1 (ite (bvslt (bvnand v1_2 v1_1) (bvnot v1_3)) v1_3 v1_0) (g1 v1_2 #b1)) (bvneg (bvlshr v1_0 v1_3))))
(check-sat)
