; Under ghost filtering a decided atom whose clauses hold already is kept
; from the theories; the model must take its value from theirs, not from
; the search (here the bound on e and the bound between the read and k).
(set-logic QF_ALIA)
(set-option :produce-models true)
(declare-fun a () (Array Int Int))
(declare-fun i () Int)
(declare-fun k () Int)
(declare-fun x () Int)
(declare-fun y () Int)
(declare-fun e () Int)
(assert (distinct (select (ite (or (= x y) (<= 0 e)) a (store a i k)) i) k))
(check-sat)
(get-value ((or (= x y) (<= 0 e)) (distinct (select a i) k)))
