; A command whose answer the driver cannot give fails at its line instead of
; printing nothing.
(set-info :source |written by hand|)
(set-logic QF_UF)
(declare-fun p () Bool)
(assert p)
(check-sat)
(get-assignment)
(check-sat)
