; An assumption the reader folds into a connective is assumed through a
; constant defined equivalent to it in the group current at the check (g2):
; that definition holds p and q on g2's side, so in McMillan's system p goes
; with B whichever group A is.
(set-option :config interpolation=true)
(set-logic QF_RDL)
(declare-fun p () Bool)
(declare-fun q () Bool)
(declare-fun x0 () Real)
(declare-fun x2 () Real)
(assert (! (=> p (>= (- x2 x0) 5.0)) :interpolation-group g1))
(assert (! (=> q (= (- x2 x0) 0.0)) :interpolation-group g2))
(check-sat-assuming (p (= p q)))
(get-interpolant (g1))
(get-interpolant (g2))
