; to_int(y0) is -1 or -2, which leaves m0 - 2*to_int(y0) and m0 no common
; multiple of 6 below or above; y0 < 3*m0 bounds that half-strip on one side
; only. Branching walked up it for ever when both residues were taken zero
; (sat: m0 = 0, y0 = -1 is one model).
(set-logic QF_LIRA)
(declare-fun m0 () Int)
(declare-fun y0 () Real)
(assert (distinct y0 (- 2.0)))
(assert (< y0 (- 0.25)))
(assert (not (= y0 (to_real (* 3 m0)))))
(assert (or (= m0 (* 6 (to_int (/ (to_real m0) 6.0)))) (= (- m0 (* 2 (to_int y0))) (* 6 (to_int (/ (to_real (- m0 (* 2 (to_int y0)))) 6.0))))))
(check-sat)
(push 1)
; Both residues zero: no integer point on the half-strip.
(assert (< y0 (to_real (* 3 m0))))
(assert (> y0 (- 2.0)))
(assert (= m0 (* 6 (to_int (/ (to_real m0) 6.0)))))
(assert (= (- m0 (* 2 (to_int y0))) (* 6 (to_int (/ (to_real (- m0 (* 2 (to_int y0)))) 6.0)))))
(check-sat)
(pop 1)
(push 1)
; One residue zero: m0 <= 1 closes the half-strip before any integer point.
(assert (< y0 (to_real (* 3 m0))))
(assert (> y0 (- 2.0)))
(assert (<= m0 1))
(assert (= (- m0 (* 2 (to_int y0))) (* 6 (to_int (/ (to_real (- m0 (* 2 (to_int y0)))) 6.0)))))
(check-sat)
(pop 1)
