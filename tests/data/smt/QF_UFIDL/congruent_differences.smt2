; Difference logic with uninterpreted functions: bounds that make x and z
; equal make their images equal.
(set-logic QF_UFIDL)
(declare-fun f (Int) Int)
(declare-fun x () Int)
(declare-fun y () Int)
(declare-fun z () Int)
(assert (<= (- x y) 2))
(assert (<= (- z y) 2))
(assert (>= (- z y) 2))
(assert (distinct (f x) (f z)))
(check-sat)
(assert (>= (- x y) 2))
(check-sat)
