; A floating-point operator the solver has no semantics for is refused
; where it is read, never given a guessed meaning.
(set-logic QF_FP)
(declare-const x Float32)
(assert (fp.eq (fp.fma RNE x x x) x))
(check-sat)
