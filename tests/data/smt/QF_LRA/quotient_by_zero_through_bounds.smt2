; Real quotients by zero of dividends equal only through the arithmetic are
; equal.
(set-option :produce-models true)
(set-logic QF_LRA)
(declare-fun x () Real)
(declare-fun y () Real)
(push 1)
; unsat: x = y by bounds
(assert (<= x y))
(assert (<= y x))
(assert (distinct (/ x 0.0) (/ y 0.0)))
(check-sat)
(pop 1)
(push 1)
; sat: different dividends
(assert (< x y))
(assert (distinct (/ x 0.0) (/ y 0.0)))
(check-sat)
(get-value ((/ x 0.0) (/ y 0.0)))
(pop 1)
