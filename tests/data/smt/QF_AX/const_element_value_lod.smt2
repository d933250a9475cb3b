; An array equal to a constant array over a user constant takes the
; constant's value as its element, not a value of its own.
(set-logic QF_AX)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a0 () (Array Index Element))
(declare-fun a2 () (Array Index Element))
(declare-fun e0 () Element)
(assert (or (= a2 ((as const (Array Index Element)) e0)) (= a0 ((as const (Array Index Element)) e0))))
(check-sat)
