; The witness of an extensionality lemma takes a group of the lemma's own
; equality when that group fits (the B side for most witnesses here), so the
; read lemmas over it stay on one side and the walk reaches an extensionality
; lemma. The lowest fitting group, A, made one of them mix both sides.
(set-option :config interpolation=true)
(set-logic QF_AX)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a0 () (Array Index Element))
(declare-fun a1 () (Array Index Element))
(declare-fun i0 () Index)
(declare-fun i1 () Index)
(declare-fun e0 () Element)
(declare-fun e1 () Element)
(assert (! (= a1 (store (store (store a0 i0 (select a1 i0)) i1 e1) i1 e0)) :interpolation-group g1))
(assert (! (and (and (= (store a1 i1 (select a0 i0)) (ite (= e0 (select a1 i1)) (store a0 i1 e1) (store a0 i0 e0))) (not (= a0 (store (store a1 i0 e1) i1 (select a1 i1))))) (or (= (store (store a1 i1 e1) i0 (select a0 i0)) (store (store a0 i0 e1) i1 e1)) (not (distinct (select (store a0 i0 e0) i0) e0 e0)))) :interpolation-group g2))
(assert (! (= (store (store a1 i0 e0) i0 (select a1 i0)) (ite (= i1 i1) (store a1 i0 e0) (store a1 i0 e0))) :interpolation-group g1))
(assert (! (not (= (store (store a1 i0 e1) i0 (select a1 i1)) (store a0 i1 e0))) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
