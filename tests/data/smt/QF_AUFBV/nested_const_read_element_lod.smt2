; The lemmas-on-demand engine.
; A write over an array of arrays equal to a constant array of one of its
; reads: the read's class, holding the user array written, must give the
; constant array's element the same value as that user array.
(set-logic QF_AUFBV)
(declare-fun c2 () (_ BitVec 3))
(declare-fun c3 () (_ BitVec 3))
(declare-fun c12 () (Array (_ BitVec 2) (_ BitVec 2)))
(declare-fun c13 () (Array (_ BitVec 3) (Array (_ BitVec 2) (_ BitVec 2))))
(assert (= (store c13 c3 c12) ((as const (Array (_ BitVec 3) (Array (_ BitVec 2) (_ BitVec 2)))) (select c13 c2))))
(check-sat)
