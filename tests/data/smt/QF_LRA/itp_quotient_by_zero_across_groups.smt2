; Real quotients by zero whose dividends are equal through the arithmetic,
; in different interpolation groups: x is local to a, y to b, and both
; equal the shared z. The interpolants name the quotient of z.
(set-option :config interpolation=true)
(set-logic QF_LRA)
(declare-fun x () Real)
(declare-fun y () Real)
(declare-fun z () Real)
(assert (! (and (<= x z) (<= z x) (= (/ x 0) 3)) :interpolation-group a))
(assert (! (and (<= y z) (<= z y) (= (/ y 0) 4)) :interpolation-group b))
(check-sat)
(get-interpolant (a))
(get-interpolant (b))
