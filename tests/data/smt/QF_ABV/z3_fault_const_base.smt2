; Generated QF_ABV seed 3051, where z3 4.8.12 answers sat. By hand: the third
; and fifth assertions make (store a0 i2 e1) the constant array of 0, so a0 is 0
; off i2; the last one makes a0 2 off i2 and 1, and a 3-bit index has six other
; values: unsat.
(set-logic QF_ABV)
(declare-fun a0 () (Array (_ BitVec 3) (_ BitVec 4)))
(declare-fun a1 () (Array (_ BitVec 3) (_ BitVec 4)))
(declare-fun a2 () (Array (_ BitVec 3) (_ BitVec 4)))
(declare-fun m0 () (Array (_ BitVec 3) (Array (_ BitVec 3) (_ BitVec 4))))
(declare-fun m1 () (Array (_ BitVec 3) (Array (_ BitVec 3) (_ BitVec 4))))
(declare-fun i0 () (_ BitVec 3))
(declare-fun i1 () (_ BitVec 3))
(declare-fun i2 () (_ BitVec 3))
(declare-fun e0 () (_ BitVec 4))
(declare-fun e1 () (_ BitVec 4))
(assert (= (select m0 i2) (store a0 i2 e1)))
(assert (= i1 i2))
(assert (= (select m0 (_ bv3 3)) (store a1 (bvadd i0 (_ bv7 3)) e1)))
(assert (not (= (select m0 (_ bv0 3)) ((as const (Array (_ BitVec 3) (_ BitVec 4))) (_ bv1 4)))))
(assert (= (select m0 i2) ((as const (Array (_ BitVec 3) (_ BitVec 4))) (_ bv0 4))))
(assert (= a0 (store (store ((as const (Array (_ BitVec 3) (_ BitVec 4))) (_ bv2 4)) i2 e0) (_ bv1 3) e0)))
(check-sat)
