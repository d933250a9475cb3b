; Top-level propagation defines x0 by the if-then-else, so its value comes
; from evaluating (= r0 RTP) in the model; r1 occurs nowhere. Rounding modes
; are no numerals: unless the model decides an equality of two of them, x0
; got a value off its definition (a failed model) and (= r1 RTP) failed to
; evaluate at all.
(set-option :produce-models true)
(set-logic QF_FP)
(declare-const r0 RoundingMode)
(declare-const r1 RoundingMode)
(declare-const x0 (_ FloatingPoint 3 5))
(declare-const x2 (_ FloatingPoint 3 5))
(assert (= (ite (= r0 RTP) x2 (fp #b1 #b000 #b0000)) x0))
(assert (fp.isZero x2))
(check-sat)
(get-value ((= r0 RTP) (= x0 (ite (= r0 RTP) x2 (fp #b1 #b000 #b0000))) (= r1 RTP) (= r1 r1)))
