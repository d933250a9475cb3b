; An assumption's read through an if-then-else is rewritten at its check; the
; element the theory gives a0 at i1 is that read's replacement, which reads
; a0 at i1 again. Valuing the read must not give a0 (and a2, equal to it) a
; constant value that drops the cell at i3, which the condition below needs
; apart from the one at i1.
(set-logic QF_AX)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a0 () (Array Index Element))
(declare-fun a1 () (Array Index Element))
(declare-fun a2 () (Array Index Element))
(declare-fun a4 () (Array Index Element))
(declare-fun i1 () Index)
(declare-fun i3 () Index)
(declare-fun e1 () Element)
(declare-fun e2 () Element)
(declare-fun k () Element)
(assert (not (= e1 (select a0 i1))))
(check-sat-assuming ((= a0 a2) (distinct (select (ite (distinct (select (ite (= e1 e2) a1 a0) i1) (select a2 i3)) a4 (store a4 i1 k)) i1) k)))
; The condition holds: otherwise the read is the k just stored.
(get-value ((distinct (select (ite (= e1 e2) a1 a0) i1) (select a2 i3))))
