; x is local to A and y to B; congruence on f needs x = y. A bounds x by
; c1 from below and by 4 (through c0) from above, B gives y = 4 and
; c1 >= 4. The split's A half refutes x != c1 with A's bounds and a fake
; hypothesis that stands for B's c1 >= 4, which it does not hold: read from
; B's side (negated summaries) the half gives false, as if A alone made x
; equal c1, and the interpolant claims f(c1) > 0 of A.
(set-option :config interpolation=true)
(declare-fun c0 () Real)
(declare-fun c1 () Real)
(declare-fun x () Real)
(declare-fun y () Real)
(declare-fun f (Real) Real)
(assert (! (<= x c0) :interpolation-group a))
(assert (<= c0 4))
(assert (<= c1 x))
(assert (< 0 (f x)))
(assert (! (<= 4 c1) :interpolation-group b))
(assert (= y 4))
(assert (= (f y) 0))
(check-sat)
(get-interpolant (a))
