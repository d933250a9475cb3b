(set-logic QF_NRA)
(assert (< pi 3.0))
(check-sat)
