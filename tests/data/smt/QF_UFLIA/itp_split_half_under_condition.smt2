; x is local to A and y to B; congruence on f needs x = y, which the
; arithmetic proves with both sides: -6 <= x is A's, x <= -6 follows from
; A's x <= s + 3 only under B's s <= -9, and y = -6 is B's alone. The
; equality is split through -6: A gives x = -6 only when s <= -9, so the
; interpolant must keep that condition (s > -9, or f(-6, 0) > 0); without
; it, f(-6, 0) > 0 does not follow from A.
(set-option :config interpolation=true)
(declare-fun f (Real Real) Real)
(declare-fun x () Int)
(declare-fun s () Int)
(declare-fun y () Int)
(assert (! (<= (- 6) x) :interpolation-group a))
(assert (<= x (+ s 3)))
(assert (< 0.0 (f (to_real x) 0.0)))
(assert (! (<= s (- 9)) :interpolation-group b))
(assert (= y (- 6)))
(assert (= (f (to_real y) 0.0) 0.0))
(check-sat)
(get-interpolant (a))
