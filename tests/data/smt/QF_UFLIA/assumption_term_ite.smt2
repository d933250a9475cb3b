; A term-level if-then-else under a function application in an assumption.
(set-logic QF_UFLIA)
(declare-fun f (Int) Int)
(declare-fun v () Int)
(check-sat-assuming ((distinct (f (ite (> v 0) v 0)) (f v)) (> v 0)))
(check-sat-assuming ((distinct (f (ite (> v 0) v 0)) (f v)) (< v 0)))
(get-value (v (f v) (f 0)))
(check-sat-assuming ((> (ite (> (f v) 0) (f v) (- (f v))) (+ (f v) 1)) (> (f v) 0)))
