; x = y + z with y <= 1, z <= 1 and x >= 3: the three bounds are
; inconsistent together, any two are not.
(set-logic QF_LRA)
(declare-fun x () Real)
(declare-fun y () Real)
(declare-fun z () Real)
(assert (= x (+ y z)))
(assert (<= y 1))
(assert (<= z 1))
(check-sat)
(assert (>= x 3))
(check-sat)
