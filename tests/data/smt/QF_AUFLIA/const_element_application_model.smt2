; A constant array whose element is an application no other theory gives a
; value of its own: the axiom engine's array model kept the element as it
; stands, no value, and the read equal to the constant array lost its cell.
(set-logic QF_AUFLIA)
(declare-fun a0 () (Array Int Int))
(declare-fun a1 () (Array Int Int))
(declare-fun a4 () (Array Int Int))
(declare-fun m0 () (Array Int (Array Int Int)))
(declare-fun m1 () (Array Int (Array Int Int)))
(declare-fun i0 () Int)
(declare-fun i2 () Int)
(declare-fun i4 () Int)
(declare-fun e2 () Int)
(declare-fun g ((Array Int Int)) Int)
(assert (= (store a4 i4 (g (select m1 0))) a0))
(assert (= (ite (= i0 i2) (store (select m0 i4) i4 e2) (select m1 i0)) ((as const (Array Int Int)) (g a1))))
(check-sat)
