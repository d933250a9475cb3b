; An assumed atom that no asserted formula holds is in no group: it goes with
; B, the side the query does not name, in every system. With everything
; asserted in g1, the interpolant of g1 is x <= z (false would be one only
; with the assumption on A); with A = g2 it goes with g1's side.
(set-option :config interpolation=true)
(set-logic QF_LRA)
(declare-fun x () Real)
(declare-fun y () Real)
(declare-fun z () Real)
(declare-fun w () Real)
(assert (! (<= x y) :interpolation-group g1))
(assert (<= y z))
(check-sat-assuming ((< z x)))
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=1)
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=2)
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=0)
(assert (! (<= z w) :interpolation-group g2))
(check-sat-assuming ((not (<= x w))))
(get-interpolant (g1))
(get-interpolant (g2))
