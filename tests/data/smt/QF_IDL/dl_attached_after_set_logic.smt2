; With --dl the difference-logic solver runs beside the simplex; set-logic
; builds new theory solvers, and it must be attached to them again: the
; statistics show its conflict.
(set-logic QF_IDL)
(declare-const x Int)
(declare-const y Int)
(declare-const z Int)
(assert (<= (- x y) 1))
(assert (<= (- y z) 1))
(assert (<= (- z x) 0))
(assert (or (> (- x z) 3) (> (- z x) 5)))
(check-sat)
