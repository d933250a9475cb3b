; Cores need proofs, which SAT-level preprocessing cannot give: the solver
; is refused, and nothing made before the refusal is left behind.
(set-logic QF_UF)
(declare-fun p () Bool)
(assert p)
(check-sat)
