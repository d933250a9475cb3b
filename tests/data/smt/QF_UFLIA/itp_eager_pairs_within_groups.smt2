; Eager interface equalities: a3 of g1 and b0, b1, b3 of g2 are arguments of
; f, and every pair of them would be made an equality at once. Those that mix
; the groups reach the integer solver's refutations, which cannot be split;
; they are left to the model-based search, and the interpolant says that f
; of the shared value of a3 and b3 is at most e.
(set-option :config interpolation=true)
(set-option :config theory.interface_eq_policy=1)
(set-logic QF_UFLIA)
(declare-fun c0 () Int)
(declare-fun c1 () Int)
(declare-fun c3 () Int)
(declare-fun a3 () Int)
(declare-fun b0 () Int)
(declare-fun b1 () Int)
(declare-fun b3 () Int)
(declare-fun e () Int)
(declare-fun f (Int) Int)
(assert (! (and (<= a3 (+ c3 c0 2)) (<= (+ c3 c0 2) a3)) :interpolation-group g1))
(assert (! (<= (f a3) e) :interpolation-group g1))
(assert (! (and (<= b0 (+ (* 2 c1) 1)) (<= (+ (* 2 c1) 1) b0)) :interpolation-group g2))
(assert (! (< e (f b0)) :interpolation-group g2))
(assert (! (and (<= b1 (+ (* 2 c1) 1)) (<= (+ (* 2 c1) 1) b1)) :interpolation-group g2))
(assert (! (< e (f b1)) :interpolation-group g2))
(assert (! (and (<= b3 (+ c3 c0 2)) (<= (+ c3 c0 2) b3)) :interpolation-group g2))
(assert (! (< e (f b3)) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
