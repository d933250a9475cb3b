; Unsatisfiable (log x1 < -0.373 needs x1 < 0.689), but secants bound exp
; only between points drawn so far: the model's log x1 runs off below every
; one of them, and the check stops at the precision limit. The default left
; end of a secant was the square of the point, so the points grew without
; bound and one series took minutes. x0 takes no part but steers the model.
(set-logic QF_NRAT)
(declare-fun x0 () Real)
(declare-fun x1 () Real)
(assert (and (< (- 3.0) x0) (< x0 (- 2.6))))
(assert (and (< 0.7 x1) (< x1 2.7)))
(check-sat-assuming ((< (log x1) (- 0.373))))
(push 1)
(assert (< (log x1) (- 0.373)))
(check-sat)
(pop 1)
