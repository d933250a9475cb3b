; A check-sat-assuming over an atom with an if-then-else term: the atom is
; tied to the encoded one by definitions made at the check, which the
; Boolean core extractor of the lemma-lifting mode must be given, in a
; pushed point and again once its pop took them away.
(set-option :produce-unsat-cores true)
(set-logic QF_LIA)
(declare-fun p () Bool)
(declare-fun x () Int)
(declare-fun y () Int)
(declare-fun z () Int)
(assert (! (> x 0) :named a))
(assert (! (> y 0) :named b))
(assert (! (> z 0) :named c))
(push 1)
(check-sat-assuming ((< (ite p x y) 0)))
(get-unsat-core)
(pop 1)
(check-sat-assuming ((< (ite p x (- y z)) 0)))
(check-sat-assuming ((< (ite p x y) 0)))
(get-unsat-core)
