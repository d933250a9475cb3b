; With alien equalities deferred to complete checks, the search checks
; once more after the interface equalities were chosen from the abstract
; model. (= (f x1) (g x3 x1)) must stay in force from the check that found
; the integer model to the model read at the end: popped and pushed again
; in between, the repeated check found another integer model, one with
; x1 = (f x0), and (f x1) differed from (f (f x0)).
(set-logic QF_UFLIA)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun x3 () Int)
(declare-fun f (Int) Int)
(declare-fun g (Int Int) Int)
(assert (and (<= (- 6) x1) (<= x1 6)))
(assert (and (distinct (+ (* (- 1) x2) (* (- 1) x1) (* (- 2) (g x3 x1))) (- 8)) (= (f x1) (g x3 x1))))
(assert (or (<= (+ (g x3 x1) (* (- 3) (f (f x0)))) 4) (> (+ (* (- 1) x1) (* 2 (f x1))) 5)))
(assert (or (not (> (+ x3 x1) (- 3))) (not (not (> (+ (* 2 x3) (f (f x0)) (f x1)) (- 6))))))
(assert (or (distinct x1 (g x3 x1)) (distinct x1 x2)))
(check-sat)
(get-value (x1 (f x0) (f x1) (g x3 x1) (f (f x0))))
