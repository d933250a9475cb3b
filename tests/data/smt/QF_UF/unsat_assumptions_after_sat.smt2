; Unsat assumptions exist only after an unsat answer: after a sat one the
; empty list was printed, which reads as "the assertions alone are
; unsatisfiable". The request is refused there and the script stops.
(set-logic QF_UF)
(declare-fun p () Bool)
(declare-fun q () Bool)
(assert (=> p q))
(check-sat-assuming (p (not q)))
(get-unsat-assumptions)
(check-sat-assuming (p))
(get-unsat-assumptions)
