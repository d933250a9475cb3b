; A non-linear objective under box priority goes to the search inside the
; DPLL search, which this solver does not have: the check stops with its
; refusal.
(set-logic QF_NIA)
(declare-fun x () Int)
(assert (and (<= x 3) (<= (- 3) x)))
(check-sat)
(maximize (* x x))
(check-sat)
