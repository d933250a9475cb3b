; The equality of a2 with the if-then-else occurs only positively, so its
; falsity alone asks for no extensionality lemma; but g must take different
; values on a2 and on the if-then-else (which is a1 here, the write over a2
; at 1), so the two arrays must still differ: a1 at 1 is 0, a2 at 1 is not.
; Sat by construction: a2 constant 5, a0 constant 7, g 0 on a2 and 3 elsewhere.
(set-logic QF_AUFLIA)
(declare-fun a0 () (Array Int Int))
(declare-fun a1 () (Array Int Int))
(declare-fun a2 () (Array Int Int))
(declare-fun a3 () (Array Int Int))
(declare-fun g ((Array Int Int)) Int)
(assert (= (store a1 3 (select a3 0)) a3))
(assert (distinct 1 (g (ite (= a3 a0) a2 a1))))
(assert (= (store a2 1 0) a1))
(assert (distinct (g a2) 2))
(check-sat)
(get-value ((select a1 1) (select a2 1)))
