; A term-level if-then-else in an assumption over the reals.
(set-logic QF_LRA)
(declare-fun x () Real)
(declare-fun y () Real)
(check-sat-assuming ((>= (- (ite (distinct x 0.0) x 0.0)) 0.0) (> x 0.0)))
(check-sat-assuming ((< (+ (ite (> x y) x y) 1.0) x)))
(check-sat-assuming ((>= (ite (> x y) x y) (+ y 1.0)) (<= x y)))
(check-sat-assuming ((>= (ite (> x y) x y) (+ y 1.0))))
(get-value (x y))
