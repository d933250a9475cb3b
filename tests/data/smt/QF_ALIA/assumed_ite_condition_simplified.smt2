; The assumption's if-then-else has a condition the encoder simplifies
; ((ite b5 5 3) is never 0) before it defines the if-then-else: the term as
; written reached the array solver with no definition, and get-value read
; the select over it from a value that ignored its condition.
(set-logic QF_ALIA)
(declare-fun x1 () Int)
(declare-fun x3 () Int)
(declare-fun b5 () Bool)
(declare-fun a6 () (Array Int Int))
(declare-fun p () Bool)
(declare-fun k () Int)
(assert (= p (= (select a6 x1) x3)))
(check-sat-assuming (p))
(check-sat-assuming ((distinct (select (ite (and (= x3 x1) (distinct 0 (ite b5 5 3) x1)) a6 (store a6 x1 k)) x1) k)))
(get-value ((select (ite (and (= x3 x1) (distinct 0 (ite b5 5 3) x1)) a6 (store a6 x1 k)) x1) (select a6 x1) (and (= x3 x1) (distinct 0 (ite b5 5 3) x1)) k))
