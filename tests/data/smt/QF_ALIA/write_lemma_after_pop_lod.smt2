; Without the write lemma learnt inside the popped scope, the read of the
; written cell could differ from the written element: unsat, not sat.
(set-logic QF_ALIA)
(declare-fun a () (Array Int Int))
(declare-fun b () (Array Int Int))
(declare-fun i () Int)
(declare-fun j () Int)
(assert (= (store b j 3) (store a i 2)))
(push 1)
(check-sat)
(pop 1)
(check-sat-assuming ((not (= (select b i) 2)) (not (= i j))))
