; Zero copies would be a vector of width 0, which no sort has.
(set-logic QF_BV)
(declare-fun x () (_ BitVec 4))
(declare-fun y () (_ BitVec 4))
(assert (distinct ((_ repeat 0) x) ((_ repeat 0) y)))
(check-sat)
