; A script that breaks off mid-command: the answers before the fault are
; printed, then the reader's message with the line it reached, exit 1.
(set-logic QF_UF)
(declare-fun a () Bool)
(assert a)
(check-sat)
(assert (and a
(check-sat)
