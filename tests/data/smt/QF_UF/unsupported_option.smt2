; An option the driver does not support stops the script at its line.
(set-option :print-success false)
(set-option :random-seed 7)
(set-logic QF_UF)
(check-sat)
