; The same lemma loop through the flat interface, with the second assertion
; and the check under backtrack points.
(set-logic QF_AUFLIA)
(declare-fun x () Int)
(declare-fun y () Int)
(declare-fun z () Int)
(declare-fun b () (Array Int Int))
(declare-fun c () (Array Int Int))
(assert (not (= z (select c (ite (distinct ((as const (Array Int Int)) (* 2 x)) b c) z x)))))
(push 1)
(assert (= (store b x x) (store c 0 y)))
(push 1)
(check-sat)
