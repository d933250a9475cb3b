(set-logic QF_UF)
(declare-sort U 0)
(declare-fun a () Bool)
(declare-fun x () U)
(assert (or a
  (= x 1)))
(check-sat)
