; Maximum resolution under lemma-lifting cores (unsat_core_generation 2):
; the optimizer asks for the cores of its own checks, here resting on
; arithmetic lemmas. At most one of the soft bounds x, y, z >= 3 can hold
; with the pairwise sums at most 5, and the total is at most 7: keeping
; x >= 3 violates 3 + 2 + 1. Under a pushed hard z >= 3 the optimum keeps z
; instead (4 + 3 + 1), and after the pop it is back to 6.
(set-option :produce-unsat-cores true)
(declare-fun x () Int)
(declare-fun y () Int)
(declare-fun z () Int)
(assert (<= (+ x y) 5))
(assert (<= (+ y z) 5))
(assert (<= (+ x z) 5))
(assert-soft (>= x 3) :weight 4 :id goal)
(assert-soft (>= y 3) :weight 3 :id goal)
(assert-soft (>= z 3) :weight 2 :id goal)
(assert-soft (>= (+ x y z) 8) :weight 1 :id goal)
(minimize goal)
(check-sat)
(get-objectives)
(push 1)
(assert (>= z 3))
(check-sat)
(get-objectives)
(pop 1)
(check-sat)
(get-objectives)
