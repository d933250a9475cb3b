; Under the scope the SAT-level preprocessor strengthens a clause of the
; first assertion to one open literal and queues it for the root; the search
; under the scope propagates through it and moves its literals. After the
; pop it was asserted through its first literal, false by then, and the
; assertion alone (b0 true, b1 false) was answered unsat.
(set-logic QF_UF)
(declare-fun b0 () Bool)
(declare-fun b1 () Bool)
(assert (xor (= (= (not b1) b1) (or (not b1) (not b0))) b0))
(push 1)
(assert b1)
(check-sat)
(pop 1)
(check-sat)
