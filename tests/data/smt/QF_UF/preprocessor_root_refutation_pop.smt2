; Only the SAT-level preprocessor refutes the four clauses, first run under
; a scope: eliminating b0 leaves the units b1 and (not b1), which clash at
; the root. The refutation rests on no scope, so the answer after the pop
; is unsat too (it was sat: the units had never reached the trail).
(set-logic QF_UF)
(declare-fun b0 () Bool)
(declare-fun b1 () Bool)
(assert (or b0 b1))
(assert (or b0 (not b1)))
(assert (or (not b0) b1))
(assert (or (not b0) (not b1)))
(push 1)
(check-sat)
(pop 1)
(check-sat)
