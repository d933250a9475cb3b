; x1, x2 are local to A and y1, y2 to B; congruence on h needs
; x1 + x2 = y1 + y2, split through the common Real terms g(0) and g(1).
; The middle term of the integer sum is a sum of Real terms, so it must be
; a rational sum: an integer sum over them is ill typed.
(set-option :config interpolation=true)
(declare-fun g (Real) Real)
(declare-fun h (Real) Real)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun y1 () Int)
(declare-fun y2 () Int)
(assert (! (= (to_real x1) (g 0.0)) :interpolation-group a))
(assert (= (to_real x2) (g 1.0)))
(assert (< 0.0 (h (to_real (+ x1 x2)))))
(assert (! (= (to_real y1) (g 0.0)) :interpolation-group b))
(assert (= (to_real y2) (g 1.0)))
(assert (<= (h (to_real (+ y1 y2))) 0.0))
(check-sat)
(get-interpolant (a))
