; x is local to A and y to B; congruence on f needs x = y. Only the
; integers force it: A gives x = c + 3a within [c, c + 2], B gives
; y = c + 5b within [c, c + 4], so x = c = y, while over the reals x and y
; may differ. Without equality propagation x = y is an interface atom read
; off the models. Refuted by the integer steps, its disequality stood under
; branches and tightenings, and split into x <= y and y <= x it gave atoms
; with a symbol of each side: no interpolant either way. Held out of the
; integer steps, the joined model gives x = y | !(x = c) | !(y = c), whose
; atoms have one side each.
(set-option :config interpolation=true)
(set-option :config theory.eq_propagation=false)
(set-logic QF_UFLIA)
(declare-fun x () Int)
(declare-fun y () Int)
(declare-fun a () Int)
(declare-fun b () Int)
(declare-fun c () Int)
(declare-fun e () Int)
(declare-fun f (Int) Int)
(assert (! (and (= x (+ c (* 3 a))) (<= c x) (<= x (+ c 2)) (< e (f x))) :interpolation-group g1))
(assert (! (and (= y (+ c (* 5 b))) (<= c y) (<= y (+ c 4)) (<= (f y) e)) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
