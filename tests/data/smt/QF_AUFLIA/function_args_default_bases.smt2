; Arrays no read looks at, told apart only by the function they are
; arguments of, must not take the value of a constant array of the script.
(set-logic QF_AUFLIA)
(declare-fun a () (Array Int Int))
(declare-fun b () (Array Int Int))
(declare-fun g ((Array Int Int)) Int)
(assert (distinct (g a) (g b) (g ((as const (Array Int Int)) 0)) (g ((as const (Array Int Int)) 1))))
(check-sat)
(assert (= (select b 5) 7))
(check-sat)
