; y0 is bounded by its floors, and an integer equality eliminates one of
; the integers those floors bound.
; The pairs, eliminated, bound that integer to values its equality's
; residues miss, which shows only once the pairs' rows are rewritten over
; the free variables. Branching walked along the free directions that keep
; the eliminated integer in place.
(set-logic QF_LIRA)
(declare-fun m0 () Int)
(declare-fun m1 () Int)
(declare-fun y0 () Real)
(assert (or (not (< (+ (* (- 2.0) 0.0) y0) 1.0)) (not (<= (/ (+ (* 4.0 (to_real (to_int (+ (* (- 3.0) (to_real m1)) y0 (* 3.0 y0))))) (* (- 3.0) y0)) 4.0) (- 4.0)))))
(assert (and (not (<= (+ (* 2.0 (to_real m0)) (* (- 2.0) (to_real (to_int (* (- 1.0) (to_real (to_int (+ (* (- 1.0) y0) (* 3.0 y0) (to_real m1)))))))) (* 3.0 y0)) (- 1.0))) (distinct (/ (* (- 2.0) y0) 2.0) (- 1.0))))
(assert (or (not (= y0 (to_real (+ (* 2 m0) (* 3 m1))))) (not (= (- m1 (* 4 m0)) (* 2 (to_int (/ (to_real (- m1 (* 4 m0))) 2.0)))))))
(assert (not (and (= (+ (* (- 3.0) y0) (* (- 1.0) (to_real (to_int (+ (* 4.0 (to_real m0)) (* (- 3.0) (to_real m1)))))) (* (- 3.0) y0)) (- 4.0)) (= (- (to_int (/ (+ (* 4.0 (to_real m0)) (* 4.0 (- 1.0)) y0) 2.0)) (* 4 (to_int (+ (* (- 2.0) y0) (* (- 3.0) (to_real m1)) y0)))) (* 6 (to_int (/ (to_real (- (to_int (/ (+ (* 4.0 (to_real m0)) (* 4.0 (- 1.0)) y0) 2.0)) (* 4 (to_int (+ (* (- 2.0) y0) (* (- 3.0) (to_real m1)) y0))))) 6.0)))))))
(assert (not (= (- m0 (* 2 (to_int (+ (* 4.0 (to_real m0)) (* 4.0 y0))))) (* 3 (to_int (/ (to_real (- m0 (* 2 (to_int (+ (* 4.0 (to_real m0)) (* 4.0 y0)))))) 3.0))))))
(check-sat)
