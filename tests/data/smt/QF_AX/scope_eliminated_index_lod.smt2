; Lemmas on demand: an index equality asserted in a scope eliminates one of the indices there:
; the eliminated index gets its value from the rewrite, after the array
; values were built over it. The arrays' values must still keep their cells
; (a2 at i1 is e1), not become abstract constant arrays.
(set-logic QF_AX)
(set-option :produce-models true)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a0 () (Array Index Element))
(declare-fun a2 () (Array Index Element))
(declare-fun i0 () Index)
(declare-fun i1 () Index)
(declare-fun i2 () Index)
(declare-fun e0 () Element)
(declare-fun e1 () Element)
(assert (distinct (select a2 i0) (select (store a0 i1 e1) i0) (select (store a2 i2 e0) i0)))
(assert (= (select a2 i1) e1))
(push 1)
(assert (= i2 i0))
(check-sat)
(get-value (a0 a2 i0 i1 i2 e0 e1))
(pop 1)
