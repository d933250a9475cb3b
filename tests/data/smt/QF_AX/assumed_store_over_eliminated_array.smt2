; The assertion eliminates a1; the first assumption reads a1, so its
; equation goes back to the search and the store joins a1's class there,
; whose value waits on a4's cell at i2, given by the rewrite of the read
; through the if-then-else. Valuing the store must evaluate it over a4 and
; the read of a0, not give a1 an abstract constant array that drops them.
; Satisfiable (z3 agrees); --check-models checks the model against the
; assertion, and the values asked for follow from it.
(set-logic QF_AX)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a0 () (Array Index Element))
(declare-fun a1 () (Array Index Element))
(declare-fun a2 () (Array Index Element))
(declare-fun a3 () (Array Index Element))
(declare-fun a4 () (Array Index Element))
(declare-fun i1 () Index)
(declare-fun i2 () Index)
(declare-fun i5 () Index)
(declare-fun e2 () Element)
(assert (= a1 (store a4 i1 (select a0 i1))))
(check-sat-assuming ((= a2 (store a1 i1 e2)) (distinct (select (ite (= i5 i2) a3 a4) i2) e2)))
(get-value ((= a1 (store a4 i1 (select a0 i1))) (= (select a1 i1) (select a0 i1)) (= (select a2 i1) e2)))
