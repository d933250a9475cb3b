; As in itp_split_half_under_condition, congruence on f needs the mixed
; equality x = y, split through -6; but A bounds x through 2x and 3x, so
; the premises of the arithmetic proof take their side hypotheses with
; coefficients other than 1. Each half of the split must take its fake
; hypothesis with the same coefficient: with 1 the A-local x does not
; cancel, and the interpolant does not follow from A or is consistent with
; B.
(set-option :config interpolation=true)
(declare-fun f (Real Real) Real)
(declare-fun x () Int)
(declare-fun s () Int)
(declare-fun y () Int)
(assert (! (<= (- 12) (* 2 x)) :interpolation-group a))
(assert (<= (* 3 x) (+ s 9)))
(assert (< 0.0 (f (to_real x) 0.0)))
(assert (! (<= s (- 27)) :interpolation-group b))
(assert (= y (- 6)))
(assert (= (f (to_real y) 0.0) 0.0))
(check-sat)
(get-interpolant (a))
