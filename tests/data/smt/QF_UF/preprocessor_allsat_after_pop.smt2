; The assertion holds exactly when b0 and b2 do. Under the scope the
; SAT-level preprocessor eliminates three definitions; one resolvent is
; shortened by another's and then subsumes it. After the pop the first
; variable comes back and its resolvents went with it, the shortened one
; too, so the second enumeration printed (b0 (not b2) (not b1)) as well.
(set-logic QF_UF)
(declare-fun b0 () Bool)
(declare-fun b1 () Bool)
(declare-fun b2 () Bool)
(assert (xor (not (= b0 (not b1))) (ite (= b1 b0) (=> b2 (not b1)) (and b0 b2))))
(push 1)
(assert (not b1))
(check-allsat (b0 b2 b1))
(pop 1)
(check-allsat (b0 b2 b1))
