; An integer objective under box priority goes to the search inside the
; DPLL search, which this solver does not have: the check stops with its
; refusal. (The arithmetic searches need the non-linear solver on, which
; linear logics switch off.)
(set-logic QF_NIA)
(declare-fun x () Int)
(assert (<= x 3))
(check-sat)
(maximize x)
(check-sat)
