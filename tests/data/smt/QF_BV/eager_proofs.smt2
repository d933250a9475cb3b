; The eager engine bit-blasts into the main search, whose refutations then
; rest on clauses it cannot justify: with proofs on it refuses the atom.
(set-logic QF_BV)
(declare-fun a () (_ BitVec 4))
(assert (bvult a #x3))
(check-sat)
