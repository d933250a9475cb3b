(declare-fun x () (_ BitVec 4))
(assert (distinct ((_ repeat 0) x) x))
