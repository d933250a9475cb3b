; The second check asserts an atom the first one made as half of a split
; equality: without that equality, its bound belongs to the integer model.
(set-logic QF_UFLIA)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun f (Int) Int)
(declare-fun g (Int Int) Int)
(assert (=> (and (>= (+ (g x1 x2) (* 3 (f (f x0)))) 2) (= (+ (* 2 x2) (* 2 (f x2))) (- 2))) (= x0 (f (f x0)))))
(assert (or (or (>= (+ x1 (* (- 3) (g x1 x2))) (- 2)) (= (+ (* 2 (f (f x0))) (* (- 2) x1)) 8)) (= (* (- 3) (g x1 x2)) 3)))
(assert (>= (+ (* (- 1) x2) (* (- 3) x1)) 3))
(check-sat)
(assert (and (<= (* 2 (f x2)) (- 1)) (= (+ (* (- 3) x0) (* (- 1) (f x2)) x1) (- 7))))
(check-sat)
