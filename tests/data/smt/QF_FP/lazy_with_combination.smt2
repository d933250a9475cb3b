; The lazy engine keeps its bits in a search of its own: with the
; combination of floats and bit vectors on, it refuses the first atom.
(set-logic QF_FP)
(declare-const x Float32)
(assert (fp.isNaN x))
(check-sat)
