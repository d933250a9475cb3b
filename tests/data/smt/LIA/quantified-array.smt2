; A quantified array has no elimination: the script stops, naming it.
(set-logic LIA)
(declare-fun y () Int)
(assert (forall ((a (Array Int Int))) (= (select a 0) y)))
(check-sat)
