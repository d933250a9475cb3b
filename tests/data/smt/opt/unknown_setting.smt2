; An optimization setting that does not exist is refused before the script
; runs.
(set-logic QF_BV)
(check-sat)
