; The reads of m1 at i3 and at i2 are one array once the indices are equal,
; by congruence alone: the cell that the equality with the write over a2
; gives the first must be the cell of the second.
(set-logic QF_ABV)
(declare-fun a2 () (Array (_ BitVec 3) (_ BitVec 4)))
(declare-fun a3 () (Array (_ BitVec 3) (_ BitVec 4)))
(declare-fun m1 () (Array (_ BitVec 3) (Array (_ BitVec 3) (_ BitVec 4))))
(declare-fun i1 () (_ BitVec 3))
(declare-fun i2 () (_ BitVec 3))
(declare-fun i3 () (_ BitVec 3))
(assert (bvule (select a3 i3) (select (select m1 i2) i1)))
(assert (= i1 (_ bv7 3)))
(assert (= (select m1 i3) (store a2 i3 (select ((as const (Array (_ BitVec 3) (_ BitVec 4))) (_ bv0 4)) i2))))
(check-sat)
(get-value (i2 i3))
