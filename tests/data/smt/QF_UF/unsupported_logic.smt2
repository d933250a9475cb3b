(set-logic QF_NIA)
(check-sat)
