; x is local to A and y to B; congruence on f needs x = -y. A bounds x by
; -6 from above and by s - 3 from below, B gives -y = -6 and s >= -3. The
; split's shared term is read off one bound (here s - 3), but B alone does
; not make -y equal to it: that needs A's x <= -6, which ties s - 3 to -6.
; The B half must keep that A fact (s <= -3); claiming that B alone gives
; -y = s - 3 leaves an interpolant that B satisfies with s = 0.
(set-option :config interpolation=true)
(declare-fun f (Real Real) Real)
(declare-fun x () Int)
(declare-fun s () Int)
(declare-fun y () Int)
(assert (! (<= x (- 6)) :interpolation-group a))
(assert (<= (- s 3) x))
(assert (< 0.0 (f (to_real x) 0.0)))
(assert (! (<= (- 3) s) :interpolation-group b))
(assert (= y 6))
(assert (= (f (to_real (- y)) 0.0) 0.0))
(check-sat)
(get-interpolant (a))
