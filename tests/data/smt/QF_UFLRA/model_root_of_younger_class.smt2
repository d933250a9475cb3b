; In the model, p x3 and p x2 fall into one class once x2 = x3, and its
; if-then-else takes the younger (ite (p x2) x2 3) as root; x4 is 0, so
; x4 + (ite (p x3) x2 3) joins that class. That sum must not become the
; root: its argument's class would then be its own, and reading any value
; went round that class until memory ran out.
(set-logic QF_UFLRA)
(declare-fun f (Real) Real)
(declare-fun p (Real) Bool)
(declare-fun x2 () Real)
(declare-fun x3 () Real)
(declare-fun x4 () Real)
(declare-fun b5 () Bool)
(push 1)
(assert (not (p (ite (= x3 (f 0.0)) 2.0 x4))))
(assert (= b5 (>= (- x4) (ite (p x3) x2 3.0))))
(check-sat-assuming ((= x2 x3)))
(get-value (x2 x3 x4 b5 (f 0.0) (p x3) (p x2) (ite (p x3) x2 3.0)))
