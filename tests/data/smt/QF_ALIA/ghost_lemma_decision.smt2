; Under ghost filtering the search skips a variable whose clauses all hold;
; an array lemma can then name that variable beside only false literals.
; Unless the lemma puts the variable back among the decisions, no decision
; is left, and every complete check hands out the same lemma again.
(set-logic QF_ALIA)
(declare-fun a1 () (Array Int Int))
(declare-fun a2 () (Array Int Int))
(declare-fun a3 () (Array Int Int))
(declare-fun i0 () Int)
(declare-fun i1 () Int)
(declare-fun i2 () Int)
(declare-fun i3 () Int)
(declare-fun e0 () Int)
(declare-fun e1 () Int)
(assert (= (store a3 i1 e0) (store a2 i1 e0)))
(assert (= e1 (select a2 (+ i0 2))))
(assert (not (distinct i1 e1 (select (store a2 i3 e0) i0))))
(assert (= (ite (distinct e0 (select a3 i0) 0) a1 a2) a2))
(assert (and (<= (select (store a2 3 e1) i2) i2) (= 1 e1)))
(check-sat-assuming ((<= (- i1 (ite (or (distinct (select a3 i3) (+ i1 1) (+ 1 1)) (= i3 i0)) i1 1)) 0) true))
