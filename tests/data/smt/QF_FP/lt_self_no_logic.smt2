; Without a logic a floating-point atom still reaches the floating-point
; solver: x < x has no model, NaN included.
(declare-const x Float32)
(assert (fp.lt x x))
(check-sat)
