; Under the default policy the interface equalities (f i6) = 0 and
; (f i6) = 1 are made ahead of the model, as interesting ones, and the search
; does not decide them; the read-over-write lemma across both stores names
; them, and unless they become decisions every complete check hands out
; that lemma again.
(set-logic QF_AUFLIA)
(declare-fun a0 () (Array Int Int))
(declare-fun a6 () (Array Int Int))
(declare-fun a8 () (Array Int Int))
(declare-fun b () (Array Int Int))
(declare-fun c () (Array Int Int))
(declare-fun i6 () Int)
(declare-fun e2 () Int)
(declare-fun f (Int) Int)
(assert (or (= b a6) (= e2 (select (ite (= a8 c) a6 a0) (f i6)))))
(assert (= (store b 1 2) (store a0 0 2)))
(check-sat)
