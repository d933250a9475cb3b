; As in itp_pop_kept_lemma, but the second check assumes p instead of
; asserting it: the lemma whose proof names the retracted equality constraint
; refutes it again, and the check is repeated under the same assumption (a
; check without it is sat). The interpolant is the one the same check gives
; with no point pushed and popped before it: x2 - x0 >= 5, which the g1
; assertion and the assumption imply.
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
(check-sat-assuming (p))
(get-interpolant (g1))
