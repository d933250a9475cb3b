; Generated QF_ABV seed 43130 of the assumption scripts. By hand, its model
; (a1 = (store (const 2) 0 0), a2 = (store (const 0) 7 2), every index and
; element 0, p_1 false) satisfies the assertions and the assumption: the two
; stores of the second assertion differ at index 1. z3 4.8.12 finds them
; equal under these values, so its check of the model must be settled with
; the constant arrays written out cell by cell.
(set-logic QF_ABV)
(declare-fun a0 () (Array (_ BitVec 3) (_ BitVec 4)))
(declare-fun a1 () (Array (_ BitVec 3) (_ BitVec 4)))
(declare-fun a2 () (Array (_ BitVec 3) (_ BitVec 4)))
(declare-fun i0 () (_ BitVec 3))
(declare-fun i1 () (_ BitVec 3))
(declare-fun i2 () (_ BitVec 3))
(declare-fun e0 () (_ BitVec 4))
(declare-fun e1 () (_ BitVec 4))
(declare-fun p_1 () Bool)
(assert (= a1 (store ((as const (Array (_ BitVec 3) (_ BitVec 4))) (_ bv2 4)) i2 e0)))
(assert (not (= (store a1 i2 e1) (store a2 i1 e0))))
(assert (= p_1 (not (or (bvule (select (ite (= (_ bv2 3) i1) a0 a2) (bvadd i0 (_ bv7 3))) (_ bv0 4)) (not (= i0 (bvadd i2 (_ bv1 3))))))))
(check-sat-assuming ((not p_1)))
