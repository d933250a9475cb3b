; As assumed_store_over_eliminated_array, with a cell that a4 and a2 share
; waiting itself: a4's value reads a write over a2 there, so the store
; that eliminates a1 has no value over its arguments either until those
; cells take theirs. Its step must wait for them, not give a1 an abstract
; constant array. Satisfiable (z3 agrees); --check-models checks the model
; against the assertions, and the value asked for follows from the first.
(set-logic QF_AX)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a0 () (Array Index Element))
(declare-fun a1 () (Array Index Element))
(declare-fun a2 () (Array Index Element))
(declare-fun a3 () (Array Index Element))
(declare-fun a4 () (Array Index Element))
(declare-fun a5 () (Array Index Element))
(declare-fun i0 () Index)
(declare-fun i1 () Index)
(declare-fun i2 () Index)
(declare-fun i3 () Index)
(declare-fun i4 () Index)
(declare-fun i5 () Index)
(declare-fun e0 () Element)
(declare-fun e1 () Element)
(declare-fun e2 () Element)
(declare-fun e3 () Element)
(declare-fun k_1 () Element)
(declare-fun k_2 () Element)
(assert (= a1 (store (store (store (store a4 i1 (select a0 i1)) i5 e2) i0 (select a5 i2)) i1 e2)))
(assert (not (= i4 i2)))
(assert (or (and (distinct (select (store a3 i2 e1) i4) e2 e3) (= (store (store a4 i0 e0) i4 e3) (ite (= i5 i1) (store a4 i2 e1) (store a2 i1 e2)))) (and (distinct (select a4 i0) e3 (select a4 i1)) (= (select a0 i1) e0))))
(check-sat-assuming ((distinct (select (ite (or (and (= (store a2 i5 (select a4 i3)) a0) (= i2 i0)) (not (= (store a1 i1 e2) (store (store a2 i0 e0) i4 e2)))) a5 (store a5 i5 k_1)) i5) k_1) (distinct (select (ite (or (= (store a5 i3 (select a2 i3)) a3) (and (not (= a2 (ite (distinct (select a5 i0) (select a0 i5) e2) (store a1 i1 e2) (store a4 i3 e3)))) (distinct (select (ite (= i5 i2) a3 a4) i2) (select (store a5 i1 e2) i4) e2))) a2 (store a2 i1 k_2)) i1) k_2)))
(get-value ((= a1 (store (store (store (store a4 i1 (select a0 i1)) i5 e2) i0 (select a5 i2)) i1 e2))))
