; a is local to A and b to B; each side equates its own variable with the
; shared c, and congruence on f needs a = b: its arithmetic refutation is
; split through a term equal to c, and the interpolant is s1 = f(c).
(set-option :config interpolation=true)
(set-logic QF_UFLRA)
(declare-fun a () Real)
(declare-fun b () Real)
(declare-fun c () Real)
(declare-fun s1 () Real)
(declare-fun s2 () Real)
(declare-fun f (Real) Real)
(assert (! (and (<= a c) (<= c a) (= (f a) s1)) :interpolation-group g1))
(assert (! (and (<= b c) (<= c b) (= (f b) s2) (not (= s1 s2))) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
