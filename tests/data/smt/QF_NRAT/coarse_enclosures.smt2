; Products of exp and sin over windows where the first enclosures are a few
; hundredths wide: sat at x = 2.85 (exp x · sin x = 4.97), x = 1 (2.29) and
; x = 2.1 (7.05); unsat where the product stays below 7.16 on the window.
; Refined only through the enclosures' bounds, the values stayed that far
; below the curve and no pass went without a lemma, and secants at
; shortened points closed in on the model one side at a time: every check
; ended unknown under proof generation, whose linear solver takes other
; paths than the plain one.
(set-logic QF_NRAT)
(declare-fun x () Real)
(push 1)
(assert (< 1.71 x 2.86))
(assert (< (* (exp x) (sin x)) 5.38))
(check-sat)
(pop 1)
(push 1)
(assert (< (- 0.31) x 1.27))
(assert (> (* (exp x) (sin x)) 1.55))
(check-sat)
(pop 1)
(push 1)
(assert (< 0.4 x 2.15))
(assert (> (* (exp x) (sin x)) 6.6))
(check-sat)
(pop 1)
(push 1)
(assert (< 2.07 x 2.14))
(assert (> (* (exp x) (sin x)) 7.25))
(check-sat)
(pop 1)
