; y1 is real, bounded only by its two floors: eliminated, they bound the
; integer form to_int(2*y1 + y0 + 6) + 2*to_int(-y1 - 1) - m0 to 3..5, which
; no integer constraint states. Branching walked along the integer
; directions this strip leaves open where the residues the search picked
; left no integer point on it (sat: m0 = 11, y1 = -7/2 is one model).
(set-logic QF_LIRA)
(declare-fun m0 () Int)
(declare-fun y0 () Real)
(declare-fun y1 () Real)
(assert (= y0 (+ 1.0 (to_real m0))))
(assert (or (= (- m0 (* 2 m0)) (* 3 (to_int (/ (to_real (- m0 (* 2 m0))) 3.0)))) (= (- (to_int (+ (* 2.0 y1) y0 (* 2.0 3.0))) (* 1 m0)) (* 6 (to_int (/ (to_real (- (to_int (+ (* 2.0 y1) y0 (* 2.0 3.0))) (* 1 m0))) 6.0))))))
(assert (not (= (- m0 (* 2 (to_int (+ (* (- 1.0) y1) (* (- 1.0) 1.0))))) (* 6 (to_int (/ (to_real (- m0 (* 2 (to_int (+ (* (- 1.0) y1) (* (- 1.0) 1.0)))))) 6.0))))))
(check-sat)
(push 1)
; Residues 0, 0 and 1 put the form at 2 modulo 6: no integer point.
(assert (= m0 (* 3 (to_int (/ (to_real m0) 3.0)))))
(assert (= (- (to_int (+ (* 2.0 y1) y0 6.0)) m0) (* 6 (to_int (/ (to_real (- (to_int (+ (* 2.0 y1) y0 6.0)) m0)) 6.0)))))
(assert (= (- m0 (* 2 (to_int (- (- y1) 1.0)))) (+ 1 (* 6 (to_int (/ (to_real (- m0 (* 2 (to_int (- (- y1) 1.0))))) 6.0))))))
(check-sat)
(pop 1)
