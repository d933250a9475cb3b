; The bit-blasted conversion of NaN or an infinity to a bit-vector must give
; the pattern a constant conversion folds to: the all-ones exponent field
; read as 2^(e-1) (one past the e-bit signed range) with the hidden bit set.
; It wrapped the exponent and dropped the hidden bit instead, so the model
; of the first check failed ("Invalid model") and the others were sat
; (generated, seed 379267).
(set-option :produce-models true)
(set-logic QF_BVFP)
(declare-const b0 (_ BitVec 4))
(declare-const x1 (_ FloatingPoint 4 6))
(push 1)
(assert (fp.isNaN x1))
(assert (not (= b0 ((_ fp.to_ubv 4) RNE x1))))
(check-sat)
(pop 1)
(push 1)
(assert (fp.isNaN x1))
(assert (distinct ((_ fp.to_sbv 5) RTP x1) ((_ fp.to_sbv 5) RTP (_ NaN 4 6))))
(check-sat)
(pop 1)
(assert (fp.isInfinite x1))
(assert (distinct ((_ fp.to_sbv 12) RNE x1) ((_ fp.to_sbv 12) RNE (_ -oo 4 6))))
(assert (distinct ((_ fp.to_ubv 12) RNE x1) ((_ fp.to_ubv 12) RNE (_ +oo 4 6))))
(check-sat)
