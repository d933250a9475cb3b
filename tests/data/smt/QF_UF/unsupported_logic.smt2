(set-logic QF_UFNRA)
(check-sat)
