; The first check's assumption leaves its atom x <= z in the solver, in no
; group; the second refutation goes through it by a theory lemma. It takes
; the side whose symbols cover it, as the lemmas do: with every system the
; interpolant of g1 is x <= z, not true (B alone is satisfiable).
(set-option :config interpolation=true)
(set-logic QF_LRA)
(declare-fun x () Real)
(declare-fun y () Real)
(declare-fun z () Real)
(declare-fun w () Real)
(assert (! (<= x y) :interpolation-group g1))
(assert (<= y z))
(check-sat-assuming ((< z x)))
(assert (! (<= z w) :interpolation-group g2))
(assert (< w x))
(check-sat)
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=1)
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=2)
(get-interpolant (g1))
(get-interpolant (g2))
