; The lazy engine proves its conflicts: the driver checks the proof.
(set-logic QF_FP)
(set-option :produce-proofs true)
(declare-const x Float32)
(declare-const y Float32)
(assert (fp.lt x y))
(assert (or (fp.lt y x) (fp.isNaN y)))
(check-sat)
