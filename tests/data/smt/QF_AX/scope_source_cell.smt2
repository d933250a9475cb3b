; e2 is eliminated for e0 at the top, then e0 for (select a0 i1) inside the
; scope; e0 stays in the scope's atom, so the theory joins it to the read
; and a0's value holds e0 in its cell at i1. That class must have its value
; before the array values are built: left to e0's step, a0's value was built
; over e0 without a value, and the step for a4, which reads a0, gave a0 an
; abstract constant array without the cell.
(set-logic QF_AX)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a0 () (Array Index Element))
(declare-fun a3 () (Array Index Element))
(declare-fun a4 () (Array Index Element))
(declare-fun i1 () Index)
(declare-fun i2 () Index)
(declare-fun i4 () Index)
(declare-fun e0 () Element)
(declare-fun e2 () Element)
(assert (= e2 e0))
(push 1)
(assert (= (select a0 i1) e0))
(assert (= a4 (store a3 i2 (select a0 i4))))
(check-sat)
