; A constant an assertion substituted away after an earlier check, read by an
; assumption whose array reads through if-then-else are rewritten at its own
; check: the values of the rewritten reads must follow the constant's value
; (true), not a default taken before the substitution is replayed.
(set-logic QF_AUFLIA)
(declare-fun p () Bool)
(declare-fun q () Bool)
(declare-fun x () Int)
(declare-fun a () (Array Int Int))
(declare-fun b () (Array Int Int))
(declare-fun c () (Array Int (Array Int Int)))
(declare-fun d () (Array Int (Array Int Int)))
(check-sat)
(assert p)
(check-sat-assuming ((= (select d (select (select (ite p c d) 0) 0)) (select d 0))))
(get-value (p (= (select (ite p c d) 0) (select c 0))))
(push 1)
(check-sat-assuming ((distinct (select (select (ite p c d) 1) 2) (select (select d 1) 2))))
(pop 1)
; Only p true lets a read through the if-then-else differ from d's.
(check-sat-assuming ((distinct (select (select (ite p c d) 1) 2) (select (select d 1) 2))))
(get-value (p))
(assert (not q))
; q false makes the read through (ite q a b) one of b.
(check-sat-assuming ((= (select (ite q a b) x) (select a x)) (distinct (select b x) (select a x))))
