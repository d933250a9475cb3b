; (g (store a3 e1 0)) is left only in an assertion that holds whatever its
; value, so the search never sees it; its argument's value, a write of the
; cell a3 already holds, is the value of a3, and g must take one value on it.
(set-logic QF_AUFLIA)
(declare-fun a3 () (Array Int Int))
(declare-fun e1 () Int)
(declare-fun e2 () Int)
(declare-fun g ((Array Int Int)) Int)
(assert (not (= 0 (select a3 e2))))
(assert (not (distinct e2 e2 (g (store a3 e1 0)))))
(assert (= e1 (g a3)))
(check-sat)
(get-value (a3 (store a3 e1 0) (g a3) (g (store a3 e1 0))))
