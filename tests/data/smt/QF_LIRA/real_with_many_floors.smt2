; y1 is real, bounded only by six floors: its 36 pairs of bounds,
; eliminated, bound the integer form f2 + 2*f4 - M to 3..5, which no
; integer constraint states. Branching walked along the integer directions
; this strip leaves open where the residues the search picked left no
; integer point on it.
(set-logic QF_LIRA)
(declare-fun M () Int)
(declare-fun f2 () Int)
(declare-fun f4 () Int)
(declare-fun y1 () Real)
(assert (<= (to_real f4) (- (- y1) 1.0)))
(assert (< (- (- y1) 1.0) (+ (to_real f4) 1.0)))
(assert (<= (to_real f2) (+ (* 2.0 y1) (to_real M) 7.0)))
(assert (< (+ (* 2.0 y1) (to_real M) 7.0) (+ (to_real f2) 1.0)))
(assert (>= (to_int (* 3.0 y1)) (- (to_int (/ y1 2.0)) 100)))
(assert (<= (to_int (* 5.0 y1)) (+ (to_int (/ y1 3.0)) (* 1000 M))))
(push 1)
(assert (or (= M (* 3 (div M 3))) (= (- f2 M) (* 6 (div (- f2 M) 6)))))
(assert (not (= (- M (* 2 f4)) (* 6 (div (- M (* 2 f4)) 6)))))
(check-sat)
(pop 1)
; Residues 0, 0 and 1 put the form at 2 modulo 6: no integer point.
(assert (= M (* 3 (div M 3))))
(assert (= (- f2 M) (* 6 (div (- f2 M) 6))))
(assert (= (- M (* 2 f4)) (+ 1 (* 6 (div (- M (* 2 f4)) 6)))))
(check-sat)
