; Bits that only the main search holds cannot be shared with the lazy
; bit-vector engine: the first conversion is refused.
(set-logic QF_BVFP)
(declare-const x Float32)
(assert (bvult ((_ fp.to_sbv 8) RNE x) #x05))
(assert (fp.gt x (fp #b0 #b10000010 #b01000000000000000000000)))
(check-sat)
