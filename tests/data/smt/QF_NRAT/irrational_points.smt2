; Satisfiable only at irrational points (x = ln 3; x + y = ln 2; x = pi/6):
; refinement closes in on them without end and no enclosure confirms an
; equality, so each check stops at a limit: the precision limit, or for the
; product the bound on refinement rounds (its tangent lemmas walk y towards
; minus infinity).
(set-logic QF_NRAT)
(declare-fun x () Real)
(push 1)
(assert (= (exp x) 3.0))
(check-sat)
(pop 1)
(push 1)
(declare-fun y () Real)
(assert (= (* (exp x) (exp y)) 2.0))
(assert (> x y))
(check-sat)
(pop 1)
(assert (= (sin x) 0.5))
(assert (< 0.0 x 1.0))
(check-sat)
