; The assumed atom 1 < (ite c x y) is defined through the encoding of its
; if-then-else term, in clauses that name x. Those definitions go with B, as
; the assumption does, whatever group is current at the check (g1 here): in
; every system the interpolant of g1 is y <= 0. Taken with A, they made it
; name x, which only B and the assumption know.
(set-option :config interpolation=true)
(set-logic QF_LRA)
(declare-fun c () Bool)
(declare-fun x () Real)
(declare-fun y () Real)
(assert (! (<= x 0.0) :interpolation-group g2))
(assert (! (<= y 0.0) :interpolation-group g1))
(check-sat-assuming ((< 1.0 (ite c x y))))
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=1)
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=2)
(get-interpolant (g1))
