; The integer product of a linearised model: each side defines its own Int
; for a rational product m of the shared s and a numeral, and a sum over it.
; The two sums meet by congruence, and the mixed equality between them is
; split through the middle term colouring builds, 1 + m(-1, 1), a rational
; sum where the sides have integer ones. Its split once took the B side for
; the middle term and gave an interpolant over b8 and vb.
(set-option :config interpolation=true)
(declare-fun m (Real Real) Real)
(declare-fun a7 () Int)
(declare-fun a8 () Int)
(declare-fun va () Int)
(declare-fun s () Int)
(declare-fun b8 () Int)
(declare-fun vb () Int)
(declare-fun t () Int)
(assert (! (and (= a7 (- 1)) (= a8 1) (= va (m a7 a8)) (= s (ite (<= (+ a8 va) 6) (+ a8 va) 0))) :interpolation-group g1))
(assert (! (and (= s (- 1)) (= b8 1) (= vb (m s b8)) (= t (ite (<= (+ b8 vb) 6) (+ b8 vb) 0)) (not (= t s))) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
