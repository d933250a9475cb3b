; Soft formulas for the lemma-lifting engine, which needs a MaxSAT solver
; that only an embedding program can supply: the check is refused.
(declare-fun a () Bool)
(declare-fun b () Bool)
(assert (or (not a) (not b)))
(assert-soft a :weight 2 :id goal)
(assert-soft b :weight 3 :id goal)
(minimize goal)
(check-sat)
