; The integer products of a linearised model: each side defines its own Int
; for a rational product m of numerals it equates with shared or local
; terms, and nested sums over it that meet by congruence. The mixed
; equality between the outer sums is split through the middle term that
; colouring builds, z + (1 + m(-1, 1)): rational sums where the sides have
; integer ones. The split once took a term local to B for its middle, inside
; the argument path of the inner sums and for the outer equality, and gave
; an interpolant over b8 and vb.
(set-option :config interpolation=true)
(declare-fun m (Real Real) Real)
(declare-fun z () Int)
(declare-fun a0 () Int)
(declare-fun a7 () Int)
(declare-fun a8 () Int)
(declare-fun va () Int)
(declare-fun s () Int)
(declare-fun b0 () Int)
(declare-fun b8 () Int)
(declare-fun vb () Int)
(declare-fun t () Int)
(assert (! (and (= a0 z) (= a7 (- 1)) (= a8 1) (= va (m a7 a8)) (= s (ite (<= (+ a0 (+ a8 va)) 6) (+ a0 (+ a8 va)) 0))) :interpolation-group g1))
(assert (! (and (= b0 z) (= s (- 1)) (= b8 1) (= vb (m s b8)) (= t (ite (<= (+ b0 (+ b8 vb)) 6) (+ b0 (+ b8 vb)) 0)) (not (= t s))) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
