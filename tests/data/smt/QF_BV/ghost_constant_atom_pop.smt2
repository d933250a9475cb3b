; The atom folds to false when blasted, so its only constraint is a unit
; lemma; with the ghost filter that lemma is tied to the open point and
; leaves at the pop, while the atom, asserted before the push, stays.
(set-logic QF_BV)
(declare-fun x () (_ BitVec 4))
(assert (bvugt (concat #b00 ((_ extract 3 2) x)) #x5))
(push 1)
(check-sat)
(pop 1)
(check-sat)
