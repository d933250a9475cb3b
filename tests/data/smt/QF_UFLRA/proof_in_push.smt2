; A refutation inside a push: its theory lemmas carry the point's activation
; literal, which has no term; the proof checker checks each lemma without it.
(set-logic QF_UFLRA)
(declare-fun x1 () Real)
(declare-fun x4 () Real)
(declare-fun x7 () Real)
(push 1)
(assert (<= x7 (- (/ 7.0 3.0))))
(assert (not (distinct (+ (* 4.0 x4) (* 3.0 x1)) (- 8.0))))
(assert (not (<= (+ (* 2.0 x7) (* 3.0 x1)) (/ 6.0 3.0))))
(assert (= x4 (- 1.0)))
(check-sat)
(pop 1)
(check-sat)
