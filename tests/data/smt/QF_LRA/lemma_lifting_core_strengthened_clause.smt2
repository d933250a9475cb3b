; A core by lemma lifting under the clause preprocessor. The assumption
; holds only with x4 = 7/3, through the definitions of its if-then-else,
; and the assertion bounds x4 by -6: the core is the assertion. The
; preprocessor strengthened the clauses the core is built from in place by
; the assertion's unit, and the core came out empty, as if the assumption
; alone were unsatisfiable.
(set-option :produce-unsat-cores true)
(set-option :produce-unsat-assumptions true)
(set-logic QF_LRA)
(declare-fun x1 () Real)
(declare-fun x4 () Real)
(assert (! (and (<= x4 (- 6.0)) (<= x1 2.0)) :named bounds))
(check-sat-assuming ((> (ite (= (* (- 3.0) x4) (- 7.0)) 1.0 0.0) 0.0)))
(get-unsat-assumptions)
(get-unsat-core)
