; The two sides differ at every index but 2 and 4: at 7 the left one is 0 and
; the right one 1: unsat.
(set-logic QF_ALIA)
(assert (= (store ((as const (Array Int Int)) 0) 4 1) (store ((as const (Array Int Int)) 1) 2 0)))
(check-sat)
