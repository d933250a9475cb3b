; The lazy engine refuses an equality congruence derived (x3 = x3 + 8 after
; substitution) while another solver's conflict is taken first; the refusal
; must not outlive the backtrack that undid the equality (generated
; incremental script, seed 4465466, reduced).
(set-logic QF_UFBV)
(declare-fun f ((_ BitVec 4)) (_ BitVec 4))
(declare-fun p ((_ BitVec 4)) Bool)
(declare-fun x1 () (_ BitVec 4))
(declare-fun x2 () (_ BitVec 4))
(declare-fun x3 () (_ BitVec 4))
(declare-fun x4 () (_ BitVec 4))
(declare-fun x5 () (_ BitVec 4))
(declare-fun b7 () Bool)
(assert (= x2 x4))
(assert (= x3 (bvadd (ite b7 x5 x4) x2)))
(check-sat-assuming ((= x2 (ite (= x1 x3) (bvadd x4 x1) (bvxor (_ bv9 4) x5))) b7))
(assert (or (= x2 (f x1)) (and (and (p (bvurem (f (_ bv8 4)) x3)) (= (ite (distinct x3 (concat ((_ extract 1 0) x5) ((_ extract 3 2) x2)) x2) x4 x5) (bvadd x3 (_ bv8 4)))) (not (distinct x1 (_ bv6 4) x2)))))
(check-sat)
(check-sat-assuming ((= x5 (bvor x2 x1)) (= x5 (_ bv14 4)) (= (ite (distinct (_ bv9 4) x1 x3) (_ bv11 4) x3) (bvsub (_ bv2 4) x5))))
