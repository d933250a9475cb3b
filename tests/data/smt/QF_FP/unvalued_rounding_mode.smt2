; Each equation is solved for its variable before the search, which then
; sees no rounding mode: the modes take their values while the model is
; rebuilt, and the solved variables must be evaluated under those modes.
(set-logic QF_FP)
(declare-const r0 RoundingMode)
(declare-const r1 RoundingMode)
(declare-const r2 RoundingMode)
(declare-const y0 (_ FloatingPoint 5 11))
(declare-const y1 (_ FloatingPoint 5 11))
(declare-const y2 (_ FloatingPoint 5 11))
(assert (= (fp.roundToIntegral r0 (fp #b0 #b01111 #b1000000000)) y0))
(assert (= (fp.add r1 (fp #b1 #b10101 #b0110111001) (fp #b0 #b01010 #b1100010001)) y1))
(assert (= (fp.div RTZ (fp #b0 #b01010 #b1100010001) (fp.roundToIntegral r2 (fp #b1 #b10101 #b0110111001))) y2))
(check-sat)
(get-value (r0 y0 r1 y1 r2 y2))
