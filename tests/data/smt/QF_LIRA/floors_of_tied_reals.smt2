; y0 is tied to an integer combination by an equality, so y0 + to_int(-y0)
; is 0 and the negated conjunction needs one of the congruences to fail
; (sat: m0 = -1, n0 = -1, n1 = 1, y0 = -3 is one model). Branching on the
; integers alone walked along the unbounded directions for ever on some
; seeds.
(set-logic QF_LIRA)
(declare-fun m0 () Int)
(declare-fun n0 () Int)
(declare-fun n1 () Int)
(declare-fun y0 () Real)
(assert (<= (- (+ (to_real m0) y0) (to_real (* 3 n1))) 0.0))
(assert (= (- (+ y0 (to_real n1)) (to_real (* 2 n0))) 0.0))
(assert (not (and
  (= (- m0 (to_int (- y0))) (* 3 (to_int (/ (to_real (- m0 (to_int (- y0)))) 3.0))))
  (= (+ y0 (to_real (to_int (- y0)))) 0.0)
  (= (- m0 (* 4 (to_int (- y0)))) (* 6 (to_int (/ (to_real (- m0 (* 4 (to_int (- y0))))) 6.0)))))))
(check-sat)
; y0 = 2·n0 - n1 strictly between two integers.
(push 1)
(assert (< 0.0 (+ y0 (to_real (to_int (- y0))))))
(check-sat)
(pop 1)
(assert (< (/ 1.0 3.0) (- y0 (to_real (to_int y0)))))
(check-sat)
