; Without equality propagation the models rest on the interface equalities
; alone. A bit-vector constant or if-then-else is alien to EUF, so an
; equality of one with an application of f belongs to neither solver, and
; the application was never shared: the bit-vector solver gave it a value
; of its own, apart from the one its congruence class had ("Invalid
; model"). First an equality with a constant (d), then an if-then-else
; whose branch is an application (generated, seed 379207).
(set-logic QF_UFBV)
(declare-fun a () (_ BitVec 3))
(declare-fun c () (_ BitVec 3))
(declare-fun d () (_ BitVec 3))
(declare-fun f ((_ BitVec 3)) (_ BitVec 3))
(declare-fun p () Bool)
(push 1)
(assert (=> p (distinct (bvnot d) c)))
(assert (bvsle (f c) #b000))
(assert (not (= d (f a))))
(check-sat)
(pop 1)
(declare-fun v1_0 () (_ BitVec 1))
(declare-fun v1_1 () (_ BitVec 1))
(declare-fun v1_2 () (_ BitVec 1))
(declare-fun v1_3 () (_ BitVec 1))
(declare-fun v1_4 () (_ BitVec 1))
(declare-fun f1 ((_ BitVec 1)) (_ BitVec 1))
(declare-fun g1 ((_ BitVec 1) (_ BitVec 1)) (_ BitVec 1))
(declare-fun v2_1 () (_ BitVec 2))
(assert (bvult #b0 (g1 v1_2 v1_3)))
(assert (=> (not (bvult v1_0 v1_1))
            (and (bvuge v1_0 (ite (bvslt #b1 v1_3) (f1 v1_2) v1_0))
                 (not (bvsge (f1 ((_ extract 5 5) (_ bv3 8)))
                             (ite (bvuge v2_1 ((_ zero_extend 1) v1_1)) (bvnot (_ bv1 1)) (f1 v1_4)))))))
(check-sat)
