; With interface equalities made eagerly, (= i1 i2) is an atom that the
; search never decides; the array lemma naming it must still be satisfied,
; or every complete check hands out the same lemma again.
(set-logic QF_ALIA)
(declare-fun a0 () (Array Int Int))
(declare-fun a1 () (Array Int Int))
(declare-fun a2 () (Array Int Int))
(declare-fun i0 () Int)
(declare-fun i1 () Int)
(declare-fun i2 () Int)
(declare-fun e1 () Int)
(assert (not (<= (+ (select a1 i1) 1) (select a0 (+ i0 0)))))
(assert (or (= i1 (+ i1 (- 1))) (or (<= e1 0) (not (distinct (select (store a0 i0 e1) i1) (select (store a1 i2 e1) i1) (select a2 i2))))))
(check-sat)
