; Reduced from generated QF_ABV seed 5330, where z3 4.8.12 answers sat. By
; hand: the left array is 2 off i1 and the right one 1 off 3; a 3-bit index
; has at least six values that are neither, where the two differ: unsat.
(set-logic QF_ABV)
(declare-fun i1 () (_ BitVec 3))
(declare-fun e0 () (_ BitVec 4))
(declare-fun e1 () (_ BitVec 4))
(assert (= (store ((as const (Array (_ BitVec 3) (_ BitVec 4))) (_ bv2 4)) i1 e0)
           (store ((as const (Array (_ BitVec 3) (_ BitVec 4))) (_ bv1 4)) (_ bv3 3) e1)))
(check-sat)
