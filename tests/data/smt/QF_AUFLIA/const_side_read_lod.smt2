; The equality between the write over a3 and the constant array of
; (select (select m1 i3) i3) takes that read as its constant side's element:
; the read is no witness read, and must still give (select m1 i3) its cell
; at i3 when the two arrays are equal.
(set-logic QF_AUFLIA)
(declare-fun a3 () (Array Int Int))
(declare-fun m1 () (Array Int (Array Int Int)))
(declare-fun i3 () Int)
(declare-fun e1 () Int)
(assert (not (= (select m1 i3) a3)))
(assert (= (store a3 i3 e1) ((as const (Array Int Int)) e1)))
(assert (= e1 (select (select m1 i3) i3)))
(assert (< 3 e1))
(check-sat)
(get-value (i3 e1 (select (select m1 i3) i3)))
