; The atoms a search makes (here an interface equality over f #x2) and the
; assertions made between two checks are told to EUF while the atoms of the
; first point wait to be told again after the search went back below the
; points; they lie beneath them. Popping the inner point retracts them, and
; f x2 and f (f #x2) must stay known to EUF, or the last model gives f two
; values for one argument.
(set-logic QF_UFBV)
(declare-fun x0 () (_ BitVec 4))
(declare-fun x1 () (_ BitVec 4))
(declare-fun x2 () (_ BitVec 4))
(declare-fun x3 () (_ BitVec 4))
(declare-fun f ((_ BitVec 4)) (_ BitVec 4))
(push 1)
(assert (bvult x3 (f (f #x2))))
(push 1)
(check-sat-assuming ((bvult x1 (f #x0))))
(assert (bvult x1 (f x3)))
(check-sat)
(pop 1)
(check-sat-assuming ((bvult (f x2) x0)))
