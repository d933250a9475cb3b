; The second check's re-elimination runs at the root, below the open point's
; literal (a unit lemma sent the search there). Its subsumption parks older
; clauses that a clause of the point subsumes; they were parked on the base
; level's list, which no pop reads, and stayed out of the problem after the
; pop: the last model broke them (generated, seed 145).
(set-logic QF_BV)
(declare-fun v1_0 () (_ BitVec 1))
(declare-fun v1_1 () (_ BitVec 1))
(declare-fun v1_2 () (_ BitVec 1))
(declare-fun v12_0 () (_ BitVec 12))
(declare-fun v12_1 () (_ BitVec 12))
(declare-fun v12_2 () (_ BitVec 12))
(declare-fun v32_0 () (_ BitVec 32))
(declare-fun v32_1 () (_ BitVec 32))
(declare-fun v32_2 () (_ BitVec 32))
(declare-fun b0 () Bool)
(declare-fun b1 () Bool)
(assert (and (bvsle ((_ rotate_right 2) ((_ sign_extend 11) v1_2)) (bvsub ((_ zero_extend 11) v1_0) (bvxor v12_1 v12_2))) (or (bvsge (bvcomp ((_ zero_extend 20) v12_0) (bvneg #x80000000)) ((_ extract 0 0) (ite (bvuge (bvand v32_0 #xffffffff) (ite (bvsgt (bvashr #b1 v1_1) (bvsmod v1_0 (_ bv1 1))) #x7e9cea12 v32_2)) (_ bv1 1) v1_2))) (bvuge (ite (bvsle ((_ repeat 32) (_ bv0 1)) (bvnot v32_1)) (bvneg v1_1) (bvnand v1_0 (_ bv0 1))) (bvsrem (bvlshr v1_2 v1_0) (bvand v1_1 v1_1))))))
(check-sat)
(push 1)
(assert (and (and (not (distinct (bvand #b00000000000000000000000000000001 v32_1) (bvxnor v32_1 v32_1) (ite (bvugt v12_2 v12_2) #xffffffff v32_1))) (not (bvsge ((_ sign_extend 11) v1_0) ((_ rotate_right 3) v12_1)))) (and (not (bvuge (bvand (bvxnor v1_1 (_ bv1 1)) v1_2) ((_ rotate_left 0) ((_ rotate_right 0) v1_2)))) (bvult v12_2 (bvand ((_ extract 11 0) v12_1) #x860)))))
(check-sat)
(pop 1)
(check-sat)
