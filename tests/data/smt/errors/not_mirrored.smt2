; The flat mirror refuses what it does not build with the flat constructors.
(set-logic QF_LIA)
(declare-fun x () Int)
(assert ((_ divisible 3) x))
(check-sat)
