; A floating-point atom under a bit-vector logic still reaches the
; floating-point solver: x < x has no model, NaN included.
(set-logic QF_BV)
(declare-const x Float32)
(assert (fp.lt x x))
(check-sat)
