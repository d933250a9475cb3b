; An array at both positions of h: merging a with the write would merge
; the two applications through the first position alone, so the pair needs
; its extensionality lemma, though the argument test, which looks at one
; position per application, lets it pass. Without the lemma the model gives
; both arrays one value, and where the reads force it the answer is wrong.
(set-logic QF_AUFLIA)
(declare-fun a () (Array Int Int))
(declare-fun i () Int)
(declare-fun e () Int)
(declare-fun h ((Array Int Int) (Array Int Int)) Int)
(assert (not (= (h a a) (h (store a i e) a))))
(check-sat)
(get-value ((= a (store a i e))))
(assert (<= (select a i) e))
(assert (>= (select a i) e))
(check-sat)
