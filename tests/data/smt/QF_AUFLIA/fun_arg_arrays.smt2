; Arrays kept apart only as arguments of a function, with no extensionality
; lemma for them: the model must still give them different values, or the
; function would have two values for one argument.
(set-logic QF_AUFLIA)
(declare-fun a0 () (Array Int Int))
(declare-fun a1 () (Array Int Int))
(declare-fun a2 () (Array Int Int))
(declare-fun g ((Array Int Int)) Int)
(assert (distinct (g a0) (g a1) (g (store a2 0 (select a0 0)))))
(check-sat)
(get-value ((= a0 a1) (= a0 (store a2 0 (select a0 0)))))
