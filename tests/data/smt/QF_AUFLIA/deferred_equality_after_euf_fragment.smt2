; The arithmetic solver starts in its pure-equality mode and leaves it during
; the search, when an array read becomes an interface term: the alien
; equality of e2 and the read of the store, assumed after that, belongs to
; a decision level too.
; Kept as a root one, it outlived the pop that retracted its atom and the
; next check pushed a constraint that no longer existed.
(set-logic QF_AUFLIA)
(declare-fun a5 () (Array Int Int))
(declare-fun a8 () (Array Int Int))
(declare-fun i4 () Int)
(declare-fun e2 () Int)
(push 1)
(assert (= (store a5 i4 2) (store a8 i4 e2)))
(check-sat)
(pop 1)
(check-sat)
