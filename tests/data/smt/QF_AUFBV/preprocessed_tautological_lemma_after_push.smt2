; The array engine's lemma over the two constant arrays, "their equality
; implies that of c3 and #b10", is (e or not e) once the equality of the
; arrays is written as that of their elements. At the check after the push
; the clause preprocessor strengthened the definition clauses of e with it
; and took the script for unsatisfiable.
(set-logic QF_AUFBV)
(declare-fun c3 () (_ BitVec 2))
(declare-fun g ((Array (_ BitVec 2) (_ BitVec 2))) Bool)
(assert (or (g ((as const (Array (_ BitVec 2) (_ BitVec 2))) (_ bv2 2)))
            (g ((as const (Array (_ BitVec 2) (_ BitVec 2))) c3))))
(check-sat)
(push 1)
(check-sat)
