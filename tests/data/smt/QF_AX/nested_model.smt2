; A model over arrays of arrays: the value of the read (select m1 i1) is an
; array of its own, equal to a write over a1, and must be that write's value
; in the value of m1, not the default array of its sort.
(set-logic QF_AX)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a0 () (Array Index Element))
(declare-fun a1 () (Array Index Element))
(declare-fun m0 () (Array Index (Array Index Element)))
(declare-fun m1 () (Array Index (Array Index Element)))
(declare-fun i0 () Index)
(declare-fun i1 () Index)
(declare-fun e0 () Element)
(declare-fun e1 () Element)
(assert (= (select m1 i1) (store a1 i0 (select ((as const (Array Index Element)) e0) i0))))
(assert (or (not (= (select m0 i0) a1)) (= i0 i1)))
(assert (not (= (store (store a1 i0 e0) i1 (select ((as const (Array Index Element)) e1) i1)) (store (ite (= i0 i0) a1 a0) i0 (select a1 i1)))))
(check-sat)
(get-value ((select (select m1 i1) i0) e0))
