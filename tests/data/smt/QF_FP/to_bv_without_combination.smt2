; Without the combination of floats and bit vectors a conversion inside a
; bit-vector atom is refused rather than left a free word.
(set-logic QF_FP)
(declare-const x Float32)
(assert (= ((_ fp.to_ubv 8) RTZ x) #x05))
(check-sat)
