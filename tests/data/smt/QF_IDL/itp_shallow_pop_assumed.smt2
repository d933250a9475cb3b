; Under shallow points the pop leaves x3 - x0 <= 3 in the solver, held by no
; formula; its symbols would place it in g1. The check assumes it, and with no
; formula in scope holding it the assumption goes with B: the interpolant of
; g1 is x3 - x0 >= 19 in every system, not false.
(set-option :config interpolation=true)
(set-logic QF_IDL)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(declare-fun x3 () Int)
(assert (! (> (- x1 x0) 9) :interpolation-group g1))
(push 1)
(assert (! (and (<= (- x1 x3) (- 8)) (<= (- x3 x0) 3)) :interpolation-group g1))
(check-sat)
(pop 1)
(assert (! (<= (- x1 x3) (- 9)) :interpolation-group g1))
(check-sat-assuming ((<= (- x3 x0) 3)))
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=1)
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=2)
(get-interpolant (g1))
