; The read-over-write lemma that refutes these takes the store equality
; from g1 and the read disequality and the index disequality from g2, with
; no equality to inline between them. g1's read of a1 at i0 makes every
; symbol shared, so g2's side of the lemma is an interpolant of its own.
(set-option :config interpolation=true)
(set-logic QF_AX)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a0 () (Array Index Element))
(declare-fun a1 () (Array Index Element))
(declare-fun i0 () Index)
(declare-fun i1 () Index)
(declare-fun e0 () Element)
(assert (! (= (store a0 i1 e0) (store a1 i1 e0)) :interpolation-group g1))
(assert (! (not (= (select a1 i0) e0)) :interpolation-group g1))
(assert (! (not (= (select a0 i0) (select a1 i0))) :interpolation-group g2))
(assert (! (not (= i1 i0)) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
