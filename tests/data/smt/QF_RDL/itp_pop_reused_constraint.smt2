; As in itp_pop_kept_refutation, but after the pop two new atoms are told, and
; the second takes the id of the retracted equality constraint. Read through
; that id, the kept refutation gave x2 - x1 > 3, which the g1 assertion
; x2 - x1 <= 3 contradicts; the repeated check gives x2 > x0 instead.
(set-option :config interpolation=true)
(set-logic QF_RDL)
(declare-fun x0 () Real)
(declare-fun x1 () Real)
(declare-fun x2 () Real)
(assert (! (>= (- x2 x0) 5.0) :interpolation-group g1))
(assert (! (< (- x1 x0) (- 9.0)) :interpolation-group g2))
(assert (! (= (- x2 x0) 0.0) :interpolation-group g2))
(push 1)
(assert (! (> (- x1 x2) (- 5.0)) :interpolation-group g1))
(check-sat)
(pop 1)
(assert (! (>= (- x1 x2) 7.0) :interpolation-group g2))
(assert (! (<= (- x2 x1) 3.0) :interpolation-group g1))
(check-sat)
(get-interpolant (g1))
