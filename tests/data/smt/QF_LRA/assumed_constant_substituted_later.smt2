; x2 reaches the search in an assumption only; the later assertion makes it
; a substitution for x0. The assumed atom stays with the search, which may
; decide it again with a value for x2 of its own: the model needs x2 = x0
; kept as a constraint, or its x2 breaks that atom's value.
(set-logic QF_LRA)
(declare-fun x0 () Real)
(declare-fun x2 () Real)
(check-sat-assuming ((< 2.0 x2)))
(assert (= x2 x0))
(check-sat)
(check-sat-assuming ((< 2.0 x2) (< x0 1.0)))
