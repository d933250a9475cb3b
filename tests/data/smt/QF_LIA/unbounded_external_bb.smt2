;; bench/smt/gen-lia.py 115 --size 11 --kind unbounded. With branch and
;; bound as lemmas only, the fourth check fixed x0 by branching where
;; 3*x0 + 7*(x1 + x2) = -10 has no integer point, then branched on x1 and x2
;; along the unbounded line for ever: branching bounds must be tightened by
;; the eliminated equality like any other bound.
(set-logic QF_LIA)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(assert (not (> (+ (* 2 x1) (* 3 x2)) 0)))
(assert (<= (+ (* (- 3) x0) (* (- 3) x1) (* (- 3) x2)) 3))
(assert (distinct (+ (* (- 1) x0) (* (- 2) x2) (* 2 x1)) 8))
(check-sat)
(push 1)
(assert (or (not (< (+ (* 2 x0) (* (- 2) x1) x2) 11)) (> (+ (* (- 7) x2) (* (- 5) x1) (* 5 x0)) 8)))
(assert (>= (+ (* 5 x2) (* 5 x1)) (- 13)))
(assert (< (+ x2 (* (- 2) x0)) (- 23)))
(assert (= (+ x1 x2) (- 19)))
(assert (not (or (= (+ (* (- 7) x1) (* (- 3) x0) (* (- 5) x2)) 28) (>= (+ (* (- 5) x2) (* (- 1) x0) (* 5 x1)) 1))))
(check-sat)
(pop 1)
(check-sat)
(assert (< (+ (* (- 1) x2) (* (- 5) x1)) 18))
(assert (or (and (not (>= (+ (* (- 7) x0) (* 5 x1)) 17)) (>= (+ (* 3 x0) (* (- 2) x1)) (- 14))) (or (= (+ (* (- 7) x1) (* (- 7) x2) (* (- 3) x0)) 10) (>= (+ (* 5 x2) (* 3 x0) (* (- 2) x1)) (- 1)))))
(assert (and (<= (+ (* 5 x0) (* (- 1) x1) (* 5 x2)) 22) (and (>= (+ (* 7 x1) (* (- 2) x2)) 1) (< (+ (* 7 x0) (* 2 x2)) 28))))
(check-sat)
(push 1)
