; a0 is a write over a1, and the assumption reads an if-then-else over a1,
; which is rewritten into reads of its branches: that step's value is a
; cell of a1 itself, which waits with a1's array value. Replayed at once,
; it took a free value for the read and gave a1 an abstract constant array
; that dropped the cells a0 shares with it. Satisfiable (z3 agrees);
; --check-models checks the model against the assertion, and the value
; asked for follows from it.
(set-logic QF_AX)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a0 () (Array Index Element))
(declare-fun a1 () (Array Index Element))
(declare-fun a2 () (Array Index Element))
(declare-fun i0 () Index)
(declare-fun i1 () Index)
(declare-fun i2 () Index)
(declare-fun i3 () Index)
(declare-fun e0 () Element)
(declare-fun e1 () Element)
(declare-fun k_1 () Element)
(assert (= (store a1 i0 e0) a0))
(check-sat-assuming ((distinct (select (ite (distinct (select (store a2 i1 e1) i1) (select (ite (= a2 a1) a0 a1) i3) e1) a0 a2) i2) k_1)))
(get-value ((= (store a1 i0 e0) a0)))
