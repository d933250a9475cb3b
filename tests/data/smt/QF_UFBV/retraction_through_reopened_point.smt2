; The first check makes an interface equality over x0 an atom, and the
; search's return to the base level tells it there, beneath the points
; reopened after it. Popping the inner point retracts it from under the
; outer point's level; that level must stay, so that what the next check
; asserts on it (f x0 = x1) leaves with the outer point. Left at the base
; level instead, it refuted the last check.
(set-logic QF_UFBV)
(declare-fun x0 () (_ BitVec 4))
(declare-fun x1 () (_ BitVec 4))
(declare-fun b () Bool)
(declare-fun f ((_ BitVec 4)) (_ BitVec 4))
(assert (or b (= (f x0) x1)))
(push 1)
(assert (= (f x0) x1))
(push 1)
(check-sat-assuming ((bvult x1 (f #x0))))
(pop 1)
(check-sat)
(pop 1)
(assert (not (= (f x0) x1)))
(check-sat)
