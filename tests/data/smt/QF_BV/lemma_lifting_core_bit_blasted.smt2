; Unsat cores of the lemma-lifting mode under the eager engine, whose
; refutations rest on the circuits it bit-blasts into the search: the
; Boolean core extractor must be given them, in a pushed point, and after
; its pop without the circuits made there.
(set-option :produce-unsat-cores true)
(set-logic QF_BV)
(declare-fun x () (_ BitVec 4))
(declare-fun y () (_ BitVec 4))
(assert (! (bvult x #x3) :named a))
(push 1)
(assert (! (bvugt x #x6) :named b))
(check-sat)
(get-unsat-core)
(pop 1)
(assert (! (bvugt (bvadd x y) #x9) :named c))
(check-sat)
(check-sat-assuming ((bvult y #x4)))
(get-unsat-core)
