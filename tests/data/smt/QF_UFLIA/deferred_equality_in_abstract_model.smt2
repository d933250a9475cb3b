; With alien equalities deferred to complete checks, (= (f x1) (g x3 x1))
; takes part in the check that accepts the model but not in the abstract
; model's moves: x1 and (f x0) must not end up equal in the model after the
; interface equalities were chosen from values that kept them apart.
(set-logic QF_UFLIA)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun x3 () Int)
(declare-fun f (Int) Int)
(declare-fun g (Int Int) Int)
(assert (and (distinct (+ (* (- 1) x2) (* (- 1) x1) (* (- 2) (g x3 x1))) (- 8)) (= (f x1) (g x3 x1))))
(assert (or (> (+ x3 (* 3 (f (f x0)))) 4) (> x0 2)))
(check-sat)
(get-value (x1 (f x0) (f x1) (g x3 x1) (f (f x0))))
