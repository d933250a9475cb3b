; Applications of a function over arrays that the theories leave without a
; value wait for the array values: given one before, (f0 c11) here stood
; apart from (f0 c10), false, although the arrays' values made c10 and c11
; equal.
(set-logic QF_AUFLIA)
(declare-fun c2 () Int)
(declare-fun c4 () Bool)
(declare-fun c5 () Bool)
(declare-fun c6 () Bool)
(declare-fun c7 () (Array Int Int))
(declare-fun c8 () (Array Int Int))
(declare-fun c9 () (Array Int Int))
(declare-fun c10 () (Array Int (Array Int Int)))
(declare-fun c11 () (Array Int (Array Int Int)))
(declare-fun c12 () (Array Int (Array Int Int)))
(declare-fun f0 ((Array Int (Array Int Int))) Bool)
(assert (or (= c7 c9) (f0 ((as const (Array Int (Array Int Int))) c7))))
(assert (f0 (ite (distinct c2 0 4) (ite c6 ((as const (Array Int (Array Int Int))) c7) c11) (store ((as const (Array Int (Array Int Int))) c7) 8 c8))))
(check-sat-assuming ((not c4) (not c5) (not c5)))
(assert (=> (f0 c12) (distinct c10 c11 (store c10 0 ((as const (Array Int Int)) 0)))))
(assert (=> (f0 c10) false))
(check-sat-assuming (c6))
(get-value ((f0 c10) (f0 c11) (= c10 c11)))
