; a is local to A and b to B, each equal to c + 1, and congruence on f needs
; a = b. Without equality propagation that equality is an interface atom read
; off the models. Split into a <= b and b <= a, its refutations would use
; atoms with a symbol of each side, which no interpolant can name; it is
; split only once its disequality holds in a model that joins a and b, never
; here, and the interpolant is f(c + 1) <= e.
(set-option :config interpolation=true)
(set-option :config theory.eq_propagation=false)
(set-logic QF_UFLIA)
(declare-fun a () Int)
(declare-fun b () Int)
(declare-fun c () Int)
(declare-fun e () Int)
(declare-fun f (Int) Int)
(assert (! (and (<= a (+ c 1)) (<= (+ c 1) a) (<= (f a) e)) :interpolation-group g1))
(assert (! (and (<= b (+ c 1)) (<= (+ c 1) b) (< e (f b))) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
