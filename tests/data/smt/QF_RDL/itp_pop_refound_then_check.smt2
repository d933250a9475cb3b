; After the kept refutation of itp_pop_kept_refutation's kind is found again
; for the first interpolant, the outer pop and a new g2 assertion give a
; problem refuted by x3 - x0 > 0 alone: the second interpolant is that one,
; read from the new check, not the earlier problem's x2 - x0 >= 5, which the
; new g2 assertions do not contradict.
(set-option :config interpolation=true)
(set-logic QF_RDL)
(declare-fun x0 () Real)
(declare-fun x1 () Real)
(declare-fun x2 () Real)
(declare-fun x3 () Real)
(assert (! (>= (- x2 x0) 5.0) :interpolation-group g1))
(assert (! (> (- x3 x0) 0.0) :interpolation-group g1))
(assert (! (< (- x1 x0) (- 9.0)) :interpolation-group g2))
(push 1)
(assert (! (= (- x2 x0) 0.0) :interpolation-group g2))
(push 1)
(assert (! (> (- x1 x2) (- 5.0)) :interpolation-group g1))
(check-sat)
(pop 1)
(check-sat)
(get-interpolant (g1))
(pop 1)
(assert (! (<= (- x3 x0) 0.0) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
