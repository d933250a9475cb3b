; A term-level if-then-else under a function application over the reals.
(set-logic QF_UFLRA)
(declare-fun f (Real) Real)
(declare-fun x () Real)
(check-sat-assuming ((distinct (f (ite (> x 0.0) x 1.0)) (f x)) (> x 0.0)))
(check-sat-assuming ((distinct (f (ite (> x 0.0) x 1.0)) (f x)) (<= x 0.0)))
(get-value (x))
