; get-value reads qualified constant arrays like any other term.
(set-logic QF_ALIA)
(declare-fun a () (Array Int Int))
(check-sat)
(get-value ((select ((as const (Array Int Int)) 0) 1)))
(get-value (((as const (Array Int Int)) 0)))
