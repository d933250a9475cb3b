; Pure-literal filtering keeps x3 = (f x1), which occurs only negatively,
; from the theories when the search makes it true. Theory combination then
; asks for the same equality as an interface equality, which records both
; polarities: the search must still take it for stale and backtrack, or the
; model keeps a value the theories never saw. The assumption check first
; leaves the search in the state that shows it.
(set-logic QF_UFBV)
(declare-fun f ((_ BitVec 4)) (_ BitVec 4))
(declare-fun g ((_ BitVec 4) (_ BitVec 4)) (_ BitVec 4))
(declare-fun p ((_ BitVec 4)) Bool)
(declare-fun x1 () (_ BitVec 4))
(declare-fun x2 () (_ BitVec 4))
(declare-fun x3 () (_ BitVec 4))
(declare-fun b4 () Bool)
(declare-fun b6 () Bool)
(declare-fun b7 () Bool)
(assert (bvsle x2 (bvshl (bvadd x3 x2) (bvshl (_ bv14 4) (_ bv9 4)))))
(check-sat-assuming ((= (ite (bvule x2 (_ bv11 4)) (bvor x1 x3) (f x3)) (bvlshr x3 x2))))
(assert (=> (not (bvsle (f (f x1)) (f x2))) (and (and (p (bvshl (bvxor (_ bv5 4) (_ bv10 4)) (f x1))) (bvugt (_ bv11 4) (f (bvudiv (_ bv13 4) (_ bv12 4))))) (and (not (bvslt (ite b4 (bvneg x3) (g x3 x3)) (bvneg (_ bv5 4)))) (distinct (ite (= b4 b4) (f x1) (bvurem x1 x2)) x3 (ite (bvule (f x3) (bvudiv x3 x1)) (bvxor x2 (_ bv0 4)) (f x3)))))))
(assert (bvule (bvor (bvxor x2 (_ bv12 4)) (bvmul (_ bv5 4) x3)) (bvmul (bvor x2 x1) (ite b4 x2 x3))))
(assert (bvult (bvurem (ite (= b7 (p (_ bv5 4))) x2 x2) (bvneg x1)) (ite (= (bvsub x1 (_ bv11 4)) (bvurem x1 x3)) x1 (bvnot x2))))
(check-sat)
