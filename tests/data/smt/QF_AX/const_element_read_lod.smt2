; Lemmas on demand: the constant array's side of an extensionality lemma
; has its element, here the read (select a j), instead of a read of the
; witness. When the model makes the two arrays equal the witness reads are
; not propagated, but that element is a read of the assertions: skipped too,
; a's value lost its cell at j.
(set-logic QF_AX)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a () (Array Index Element))
(declare-fun b () (Array Index Element))
(declare-fun c () (Array Index Element))
(declare-fun j () Index)
(declare-fun e () Element)
(assert (= e (select a j)))
(assert (= (ite (= a c) b c) ((as const (Array Index Element)) e)))
(check-sat)
