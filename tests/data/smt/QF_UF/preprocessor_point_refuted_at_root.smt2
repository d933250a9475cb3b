; The SAT-level preprocessor refutes the scope, not the assertions before
; it: the unit it asserts at the root falsifies the scope's literal. The
; answer after the pop is sat (b0 false, b1 true).
(set-logic QF_UF)
(declare-fun b0 () Bool)
(declare-fun b1 () Bool)
(assert (and (xor (=> b0 (not b0)) (and (not b0) (not b1)))
             (ite (= (not b0) b1) (not b0) (and b1 b1))))
(push 1)
(assert (xor b0 (=> b1 (not b1))))
(check-sat)
(pop 1)
(check-sat)
