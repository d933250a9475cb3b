; A definition that top-level propagation takes out of a later formula still
; uses the inputs an earlier formula had coded as free: their constraints
; come back, and the model computes the defined constant from the values the
; search chose. A pop undoes the restoration; the next such definition
; restores them again.
(set-logic QF_LRA)
(set-option :produce-models true)
(declare-fun c () Bool)
(declare-fun a () Real)
(declare-fun b () Real)
(declare-fun y () Real)
(declare-fun w () Real)
(assert (= (+ (ite c b a) b) 3.0))
(check-sat)
(push 1)
(assert (= y (ite c 1.0 2.0)))
(check-sat)
(get-value (y c))
(pop 1)
(assert (= w (ite c 1.0 2.0)))
(check-sat)
(get-value (w c))
(assert (< w 1.5))
(check-sat)
(get-value (w c b))
(assert (> b 2.0))
(check-sat)
