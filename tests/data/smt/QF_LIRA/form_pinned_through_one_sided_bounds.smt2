; 3a + 6b >= -5 - 2p >= 11 with p <= -8, and 3a + 6b <= q <= 11: the
; bounds of p and q pin 3a + 6b to 11, which 3 does not divide. Without
; cuts nothing else states that form's bounds, and branching on a and b
; walked along the form's free direction for ever.
(set-logic QF_LIRA)
(declare-fun a () Int)
(declare-fun b () Int)
(declare-fun p () Int)
(declare-fun q () Int)
(declare-fun y () Real)
(assert (>= (+ (* 3 a) (* 6 b) (* 2 p)) (- 5)))
(assert (<= p (- 8)))
(assert (<= (+ (* 3 a) (* 6 b)) q))
(assert (<= q 11))
(assert (< (to_real a) (+ y (to_real b))))
(check-sat)
