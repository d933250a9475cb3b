; Model minimization may leave a variable undefined when every clause with
; it stays true, but the bits of x and of the two applications are read
; back as words: left undefined, x could read as #x0 and meet f #x0 by
; congruence with a different value, a model no clause rules out and the
; model store rejects.
(set-option :produce-models true)
(set-logic QF_UFBV)
(declare-fun x () (_ BitVec 4))
(declare-fun f ((_ BitVec 4)) (_ BitVec 4))
(assert (bvugt (f #x0) (f x)))
(check-sat)
(get-value ((= x #x0)))
