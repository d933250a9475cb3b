; A negative engine number is refused as a bad option value: no engine
; would take the floating-point atoms.
(set-logic QF_FP)
(set-option :config theory.fp.mode=-1)
(declare-const x Float32)
(assert (fp.lt x x))
(check-sat)
