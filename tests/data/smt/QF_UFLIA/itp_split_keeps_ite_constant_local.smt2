; A linearised model unrolled over three steps, its integer products each an
; Int equal to a rational product m: the first step defines va = m(0, 1) and
; x = ite(0 <= va, va + 1, 0); the last has x = 1, vb = m(0, x), and
; ite(0 <= 1 + vb, vb + (x + 1), 0) = 1, so vb = va by congruence and the
; two ites disagree. The interpolant of the cut after the middle step once
; named vb and the constant that eliminates the first ite: with those free,
; B no longer refuted it.
(set-option :config interpolation=true)
(set-option :config preprocessor.interpolation_ite_elimination=true)
(declare-fun m (Real Real) Real)
(declare-fun x () Int)
(declare-fun va () Int)
(declare-fun vb () Int)
(assert (! true :interpolation-group g0))
(assert (! (and (= va (m 0 1)) (= x (ite (<= 0 va) (+ va 1) 0))) :interpolation-group g1))
(assert (! (and (= x 1) (= vb (m 0 x)) (= 1 (ite (<= 0 (+ 1 vb)) (+ vb (+ x 1)) 0))) :interpolation-group g2))
(check-sat)
(get-interpolant (g0))
(get-interpolant (g0 g1))
