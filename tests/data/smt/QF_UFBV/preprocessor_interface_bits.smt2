; Theory combination compares the interface terms of the eager engine on the
; search's assignment: bits the clause preprocessor had eliminated had no value
; there, so (f4 #xf) and (f4 (bvsrem #xf v4_2)) could stay apart although the
; extended model gave both arguments one value (generated, seed 8).
(set-logic QF_UFBV)
(declare-fun v4_0 () (_ BitVec 4))
(declare-fun v4_1 () (_ BitVec 4))
(declare-fun v4_2 () (_ BitVec 4))
(declare-fun f4 ((_ BitVec 4)) (_ BitVec 4))
(declare-fun v12_0 () (_ BitVec 12))
(declare-fun v12_2 () (_ BitVec 12))
(declare-fun f12 ((_ BitVec 12)) (_ BitVec 12))
(declare-fun b1 () Bool)
(assert (bvugt #x1 (f4 (bvsrem #xf v4_2))))
(assert (let ((a!1 ((_ sign_extend 8)
             (ite (bvule (f12 v12_2) ((_ extract 11 0) v12_2)) v4_2 v4_1)))
      (a!2 (or (bvslt (bvudiv (bvshl #xfff #xfff) (bvxor v12_0 v12_2)) v12_2)
               (distinct v4_1 (f4 #xf) ((_ extract 3 0) v4_0)))))
  (and (bvult #x000 a!1) a!2)))
(assert b1)
(check-sat)
