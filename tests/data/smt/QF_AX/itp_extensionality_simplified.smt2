; A refutation with an extensionality lemma and read-over-write lemmas that
; mix A-local equalities with atoms of both groups, which the McMillan and
; symmetric systems colour B. Simplified, the proof is walked in another
; order and meets such a lemma first; its atoms are over shared symbols, so
; one side of it is its interpolant, and the walk goes on to the
; extensionality lemma, which has none. The answer is z3's.
(set-option :config interpolation=true)
(set-logic QF_AX)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a0 () (Array Index Element))
(declare-fun a1 () (Array Index Element))
(declare-fun a2 () (Array Index Element))
(declare-fun a3 () (Array Index Element))
(declare-fun i0 () Index)
(declare-fun i1 () Index)
(declare-fun i2 () Index)
(declare-fun i3 () Index)
(declare-fun e0 () Element)
(declare-fun e1 () Element)
(assert (! (= (store a3 i0 e0) (store a0 i0 e0)) :interpolation-group g1))
(assert (! (not (= a3 a0)) :interpolation-group g2))
(assert (! (or (and (= (select (store a1 i1 e0) i1) (select (store a3 i1 e1) i2)) (not (= e1 e0))) (= a2 a0)) :interpolation-group g1))
(assert (! (and (= (ite (= (ite (= i2 i3) a0 a0) (store a3 i0 e1)) a0 a3) a0) (not (= a1 (store (store a0 i3 e0) i1 e1)))) :interpolation-group g2))
(assert (! (= a1 (store a0 i2 e0)) :interpolation-group g1))
(assert (! (or (distinct e0 e0 e1) (= (select (ite (distinct e1 e0 e0) a0 a1) i2) (select (store a1 i2 e1) i3))) :interpolation-group g2))
(assert (! (= (store (store a2 i0 e1) i0 (select a3 i1)) a1) :interpolation-group g1))
(assert (! (= e1 (select (store a2 i0 e0) i2)) :interpolation-group g2))
(assert (! (or (and (not (= i0 i1)) (not (= e1 (select (ite (distinct e1 e0 e0) a2 a2) i1)))) (not (distinct e0 e1 e1))) :interpolation-group g1))
(check-sat)
(get-interpolant (g1))
