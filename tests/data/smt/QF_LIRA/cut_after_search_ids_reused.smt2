; The internal search, branching on cuts, hands its constraint ids back
; when it ends and later constraints take them again. The integer form
; cached under such an id during the search was still read for the new
; constraint, a cut was built from it, and the third check answered unsat
; (it is sat with y0 = 0, n0 = 1, x0 = 2/3, m0 = 0).
(set-logic QF_LIRA)
(declare-fun m0 () Int)
(declare-fun y0 () Real)
(declare-fun n0 () Int)
(declare-fun x0 () Real)
(define-fun f1 () Int (to_int (- y0)))
(define-fun f2 () Int (to_int (* (- 2.0) y0)))
(assert (and (> (+ (* 3 n0) y0) 2.0) (= (+ y0 (* (- 3) n0) (* 3 x0)) (- 1.0))
             (or (= y0 0.0) (not (<= (- 4.0) (+ (* 3 m0) (- n0) (* 2 x0)))))))
(check-sat)
(assert (not (and (not (<= (- 15) (+ (* 9 m0) f1 f2)))
                  (= (- f1 (* 3 (to_int (/ (to_real (- f1 1)) 3.0)))) 1))))
(check-sat)
(assert (not (and (not (<= (- 14) (+ (* 9 m0) f1 f2)))
                  (= (- f1 (* 3 (to_int (/ (to_real (- f1 2)) 3.0)))) 2))))
(check-sat)
