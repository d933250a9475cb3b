; False congruences leave strips a - b - y = m·x with the residue y only
; bounded; branch and bound walked along them for ever under most seeds
; where no integer point lies on them. The answer is z3's.
(set-logic QF_LIA)
(declare-fun x () Int)
(declare-fun y () Int)
(assert (not (= false (or (or (or ((_ divisible 6) (- (* 2 y) 0)) ((_ divisible 4) (- (+ (* 9 y) (* 6 x)) 3))) (and ((_ divisible 6) (- (* 2 y) 2)) ((_ divisible 4) (- (* 2 y) 2)))) (and ((_ divisible 6) (- (* 2 y) 4)) (and ((_ divisible 4) (- (* 2 y) 0)) (<= (- 6) (+ (* 3 y) x))))))))
(assert (= false (<= (+ (* 7 y) (* 6 x)) 13)))
(check-sat)
