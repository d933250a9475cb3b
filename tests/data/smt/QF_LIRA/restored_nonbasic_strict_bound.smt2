; Unsat: tc <= c < 0 and tc != -te with te = 1 (e = 1, te <= e < te + 1)
; give tc <= -2, so ta >= 0; a + f <= 0 with f >= 0 then pins f, ta and tf
; to 0, against tf != -ta. A failed check kept its
; pivots but went back to saved values, so te - e, pivoted out of the basis,
; kept the value -1 below its strict bound -1 + delta, and no later check
; repaired it: the integer check took that model as sat.
(set-logic QF_LIRA)
(declare-fun ta () Int)
(declare-fun tf () Int)
(declare-fun tc () Int)
(declare-fun te () Int)
(declare-fun x0 () Int)
(declare-fun a () Real)
(declare-fun f () Real)
(declare-fun c () Real)
(declare-fun e () Real)
(assert (<= ta a)) (assert (<= tf f)) (assert (not (<= (+ tf 1) f)))
(assert (<= tc c)) (assert (<= te e)) (assert (not (<= 1 (+ e (* (- 1) te)))))
(assert (not (<= 3 (+ (* (- 1) tc) (* (- 1) ta))))) (assert (not (<= 0 c)))
(assert (= e 1)) (assert (not (= te (* (- 1) tc)))) (assert (not (= tf (* (- 1) ta))))
(assert (<= 0 f)) (assert (<= (+ a f) 0)) (assert (or (= f (/ 1 4)) (= x0 (- 6))))
(check-sat)
