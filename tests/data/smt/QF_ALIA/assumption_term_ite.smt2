; An array-valued if-then-else in assumptions: read through it, and compared
; with a write.
(set-logic QF_ALIA)
(declare-fun a () (Array Int Int))
(declare-fun b () (Array Int Int))
(declare-fun v () Int)
(check-sat-assuming ((= (select (ite (> v 0) a b) 0) 1) (= (select a 0) 2) (> v 0)))
(check-sat-assuming ((= (ite (> v 0) a b) (store b 0 1)) (= (select b 0) 2) (< v 0)))
(check-sat-assuming ((= (ite (> v 0) a b) (store b 0 1)) (= (select b 0) 2)))
(get-value (v (select a 0)))
