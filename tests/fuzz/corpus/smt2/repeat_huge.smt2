(declare-fun x () (_ BitVec 4))
(assert (= ((_ repeat 1000000000) x) ((_ repeat 1000000000) x)))
