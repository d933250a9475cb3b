; Inside the point p makes x2 - x0 >= 5 hold, and the search learns the lemma
; that it contradicts x2 = x0 over atoms told before the point; its proof
; names the equality constraint congruence made inside the point. The lemma
; outlives the pop, which retracts that constraint, and refutes the second
; check; its proof names a constraint that is gone, so the check is repeated
; on a solver of its own, whose refutation gives the interpolant
; p => x2 - x0 >= 5.
(set-option :config interpolation=true)
(set-logic QF_RDL)
(declare-fun p () Bool)
(declare-fun x0 () Real)
(declare-fun x1 () Real)
(declare-fun x2 () Real)
(assert (! (=> p (>= (- x2 x0) 5.0)) :interpolation-group g1))
(assert (! (< (- x1 x0) (- 9.0)) :interpolation-group g2))
(assert (! (= (- x2 x0) 0.0) :interpolation-group g2))
(push 1)
(assert (! (> (- x1 x2) (- 5.0)) :interpolation-group g1))
(assert (! p :interpolation-group g1))
(check-sat)
(pop 1)
(assert (! p :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
