; x is local to A and y to B, both integers; congruence on f needs x = y.
; A gives x = -9 and -s <= 2r, B gives r <= s - 18 and -9 <= y <= 3 - s:
; only together do they make y = -9 (s = 12). The shared term read off
; the combination has the factors 1/3 and 2/3, a Real term, which the
; integer function f cannot take as its argument; its floor, equal to it
; wherever x or y equals it, can.
(set-option :config interpolation=true)
(declare-fun s () Int)
(declare-fun r () Int)
(declare-fun x () Int)
(declare-fun y () Int)
(declare-fun f (Int) Int)
(assert (! (= x (- 9)) :interpolation-group a))
(assert (<= (- s) (* 2 r)))
(assert (< 0 (f x)))
(assert (! (= (f y) 0) :interpolation-group b))
(assert (<= r (- s 18)))
(assert (<= y (- 3 s)))
(assert (<= (- 9) y))
(check-sat)
(get-interpolant (a))
