; A quantified bit-vector has no elimination: the script stops, naming it.
(set-logic LRA)
(declare-fun y () Real)
(assert (> y 0.0))
(check-sat)
(assert (exists ((b (_ BitVec 4))) (and (= b #x3) (> y 1.0))))
(check-sat)
