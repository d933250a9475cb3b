; An option the solver's components read when they are built cannot take
; effect after the first assertion: the script stops at it.
(set-logic QF_UF)
(declare-fun p () Bool)
(assert p)
(set-option :produce-unsat-cores true)
(check-sat)
