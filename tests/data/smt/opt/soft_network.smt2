; Soft formulas counted by sorting networks: a (2) and b (3) that
; cannot both hold violate 2 at least; of c1, c2, c3 (weight -2 each) the
; hard formulas leave exactly two false, so their sum is -4 whatever the
; objective asks.
(declare-fun a () Bool)
(declare-fun b () Bool)
(declare-fun c1 () Bool)
(declare-fun c2 () Bool)
(declare-fun c3 () Bool)
(assert (or (not a) (not b)))
(assert (and (or c1 c2 c3) (or (not c1) (not c2)) (or (not c1) (not c3)) (or (not c2) (not c3))))
(assert-soft a :weight 2 :id goal)
(assert-soft b :weight 3 :id goal)
(assert-soft c1 :weight (- 2) :id neg)
(assert-soft c2 :weight (- 2) :id neg)
(assert-soft c3 :weight (- 2) :id neg)
(minimize goal)
(maximize neg)
(check-sat)
(get-objectives)
