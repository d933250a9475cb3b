; Satisfiable only at x = ln 3 and at x = pi/6: refinement closes in on
; them without end and no enclosure confirms an equality, so each check
; stops at the precision limit.
(set-logic QF_NRAT)
(declare-fun x () Real)
(push 1)
(assert (= (exp x) 3.0))
(check-sat)
(pop 1)
(assert (= (sin x) 0.5))
(assert (< 0.0 x 1.0))
(check-sat)
