; The element of a constant array is a product, so the equality of a read
; with it, which an array lemma needs, is an arithmetic atom once normalised:
; the congruence solver never learnt it, and the array solver handed out the
; same satisfied lemmas at every complete check without end.
(set-logic QF_AUFLIA)
(declare-fun x () Int)
(declare-fun y () Int)
(declare-fun z () Int)
(declare-fun b () (Array Int Int))
(declare-fun c () (Array Int Int))
(assert (not (= z (select c (ite (distinct ((as const (Array Int Int)) (* 2 x)) b c) z x)))))
(assert (= (store b x x) (store c 0 y)))
(check-sat)
