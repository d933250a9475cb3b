; An array of arrays equal to a write over a constant array whose element is
; a read of that same array: the constant array's element took a value by
; another route than its class's array value, so the written cell and the
; user array written there disagreed in the model.
(set-logic QF_AUFLIA)
(declare-fun c0 () Int)
(declare-fun c6 () (Array Int Int))
(declare-fun c10 () (Array Int (Array Int Int)))
(assert (= (store ((as const (Array Int (Array Int Int))) (select c10 0)) c0 c6) c10))
(check-sat)
