; As in itp_split_term_from_other_premise, the B half of the split of x = y
; needs A's tie between its two bounds on x; here the bounds are 2x <= -12
; and 4s + 10 <= 2x, so the proof's two halves of x != y enter under
; different coefficients and A's hypotheses must be weighed to cancel x.
(set-option :config interpolation=true)
(declare-fun f (Real Real) Real)
(declare-fun x () Real)
(declare-fun s () Real)
(declare-fun y () Real)
(assert (! (<= (* 2 x) (- 12)) :interpolation-group a))
(assert (<= (+ (* 4 s) 10) (* 2 x)))
(assert (< 0.0 (f x 0.0)))
(assert (! (<= (- 12) (+ (* 4 s) 10)) :interpolation-group b))
(assert (= y (- 6)))
(assert (= (f y 0.0) 0.0))
(check-sat)
(get-interpolant (a))
