; A format whose exponent is wider than its significand plus one cannot be
; added or rounded by the encoder: refused at the check, naming the format.
(set-logic QF_FP)
(declare-const x (_ FloatingPoint 5 3))
(declare-const y (_ FloatingPoint 5 3))
(assert (fp.eq (fp.add RNE x y) x))
(check-sat)
