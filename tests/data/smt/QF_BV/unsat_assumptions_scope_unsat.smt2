; The assertions of a scope are unsatisfiable by themselves, found by a
; lemma of the bit-vector solver: get-unsat-assumptions names no assertion.
(set-logic QF_BV)
(declare-fun x () (_ BitVec 4))
(declare-fun y () (_ BitVec 4))
(declare-fun b () Bool)
(push 1)
(assert (bvult (bvnot x) (bvand y (bvnot x))))
(check-sat-assuming (b))
(get-unsat-assumptions)
(pop 1)
(assert (bvult x y))
(check-sat-assuming (b (= x #xf)))
(get-unsat-assumptions)
