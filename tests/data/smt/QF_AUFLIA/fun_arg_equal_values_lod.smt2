; a2 differs from the constant array of 2 at most at e1, where it holds 2:
; a2 and a1 are one array, so g takes one value on them, although no
; equality between the two is asserted and the search keeps them apart.
(set-logic QF_AUFLIA)
(declare-fun a1 () (Array Int Int))
(declare-fun a2 () (Array Int Int))
(declare-fun e1 () Int)
(declare-fun g ((Array Int Int)) Int)
(assert (= a1 ((as const (Array Int Int)) 2)))
(assert (= ((as const (Array Int Int)) 2) (store a2 e1 e1)))
(assert (not (= a2 (store a2 e1 (g a2)))))
(assert (or (= e1 (g a1)) (not (= (store a1 e1 1) a1))))
(assert (= (store a1 e1 (select a2 e1)) a1))
(check-sat)
(get-value (a2 (g a1) (g a2)))
