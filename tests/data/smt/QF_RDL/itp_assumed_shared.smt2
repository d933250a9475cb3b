; An assumption whose atom occurs on both sides goes with B in McMillan's
; and the symmetric system and with A in the inverse one, so the interpolants
; differ: the first two must hold of A without p, the third of A with p.
(set-option :config interpolation=true)
(set-logic QF_RDL)
(declare-fun p () Bool)
(declare-fun x0 () Real)
(declare-fun x2 () Real)
(assert (! (=> p (>= (- x2 x0) 5.0)) :interpolation-group g1))
(assert (! (=> p (= (- x2 x0) 0.0)) :interpolation-group g2))
(check-sat-assuming (p))
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=1)
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=2)
(get-interpolant (g1))
