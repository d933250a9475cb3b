; A remainder is below a divisor that is not zero, in magnitude for the
; signed one: unsatisfiable by the definition of the remainder. At 128 bits
; the search finds no conflict in time through the divider's stages alone;
; the divider states the comparison of its outputs as a clause of its own.
(set-logic QF_BV)
(declare-fun x () (_ BitVec 128))
(declare-fun y () (_ BitVec 128))
(define-fun r () (_ BitVec 128) (bvsrem x y))
(assert (distinct y (_ bv0 128)))
(push 1)
(assert (bvuge (ite (bvslt r (_ bv0 128)) (bvneg r) r) (ite (bvslt y (_ bv0 128)) (bvneg y) y)))
(check-sat)
(pop 1)
(push 1)
(assert (bvuge (bvurem x y) y))
(check-sat)
(pop 1)
