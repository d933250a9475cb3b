; The problem of itp_mixed_equality_halves_refused, with the integer
; equalities that mix the groups kept whole: their disequalities are refuted
; as such, split through a term equal to c + 1, and the interpolant is
; f(c + 1) <= e.
(set-option :config interpolation=true)
(set-option :config theory.eq_propagation=false)
(set-option :config theory.la.interpolation_laz_split_mixed_eq=false)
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
