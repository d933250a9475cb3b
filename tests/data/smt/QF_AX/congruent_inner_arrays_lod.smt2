; Lemmas on demand: (select m i) and (select m j) are one array once i = j,
; joined by congruence only, with no equality between arrays asserted. The
; witness read of the disequality reaches (select m j), the read of
; (store a k e) crosses the asserted equality down to (select m i): the two
; must meet, or the model gives one array two different cells.
(set-logic QF_AX)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a () (Array Index Element))
(declare-fun m () (Array Index (Array Index Element)))
(declare-fun i () Index)
(declare-fun j () Index)
(declare-fun k () Index)
(declare-fun e () Element)
(assert (or (= i j) (= j k)))
(assert (not (= j k)))
(assert (= (store (select m i) k e) (store a k e)))
(assert (not (= (select m j) (store a k e))))
(check-sat)
