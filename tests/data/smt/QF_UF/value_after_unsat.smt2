; After an unsat answer there is no model: get-value is refused with the
; environment's error and the script stops.
(set-logic QF_UF)
(declare-fun p () Bool)
(assert (and p (not p)))
(check-sat)
(get-value (p))
