; The interval engine took a conversion from a bit-vector term as a free
; leaf, apart from the bit-vector solver's value of its argument, and found
; an integer that converts to NaN ("sat"). Without a combination with the
; bit-vector solver it refuses such a conversion.
(set-logic QF_BVFP)
(declare-const b (_ BitVec 3))
(assert (fp.isNaN ((_ to_fp 2 3) RNE b)))
(check-sat)
