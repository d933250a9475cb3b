; The search keeps a variable within one period of a half-strip's
; direction, which the one bound on that direction does not keep: a
; conflict under that window that needs the bound may hold in the window
; only, and reporting it made this satisfiable script unsat.
(set-logic QF_LIRA)
(declare-fun m0 () Int)
(declare-fun m1 () Int)
(declare-fun y0 () Real)
(assert (= (/ (+ (* 4.0 y0) (- 3.0) (to_real (to_int (+ (to_real m0) (to_real (to_int (* 6.0 y0))) (* (- 2.0) (to_real m0)))))) 2.0) 1.0))
(assert (< (+ (* 4.0 3.0) (* 2.0 (to_real (to_int (/ (+ (* 2.0 (to_real (to_int (/ (+ (* (- 2.0) (to_real m1)) (* 6.0 (to_real m1)) (* 6.0 (to_real m1))) 4.0)))) (* 4.0 y0) y0) 3.0)))) (* 2.0 y0)) (- 1.0)))
(assert (and (distinct (+ y0 (* (- 3.0) y0)) 0.0) (not (>= (+ (* (- 2.0) y0) (* (- 2.0) y0)) (- 4.0)))))
(check-sat)
