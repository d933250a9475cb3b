; g2 repeats a formula of g1 inside a shallow point. Its term-level
; if-then-else on (p c4) is defined once, in g1, yet (p c4) occurs in g2's
; formula too: the assumption of (p c4) goes with B, and the interpolant of
; g1 is (not (p c4)), not false.
(set-option :config interpolation=true)
(set-logic QF_UF)
(declare-sort U 0)
(declare-fun c0 () U)
(declare-fun c3 () U)
(declare-fun c4 () U)
(declare-fun c5 () U)
(declare-fun b0 () Bool)
(declare-fun g (U U) U)
(declare-fun p (U) Bool)
(assert (! (not (p c4)) :interpolation-group g1))
(assert (! (or b0 (not (p (ite (p c4) c0 (g c5 c3))))) :interpolation-group g1))
(push 1)
(assert (! (or b0 (not (p (ite (p c4) c0 (g c5 c3))))) :interpolation-group g2))
(check-sat-assuming ((p c0) (p c4)))
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=1)
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=2)
(get-interpolant (g1))
