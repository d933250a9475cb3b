; Unsat: a1 is 1 but at index 3, so a1[i0] = 0 puts i0 at 3 and the store
; of e0 there is a1 itself or the constant array of 1, both excluded. The
; refutation reads an extensionality lemma of two arrays apart by their
; constants, which tells them apart at a fresh index alone: the proof check
; took that one-literal lemma for an invalid theory lemma.
(set-logic QF_AUFBV)
(declare-fun a0 () (Array (_ BitVec 2) (_ BitVec 1)))
(declare-fun a1 () (Array (_ BitVec 2) (_ BitVec 1)))
(declare-fun f ((Array (_ BitVec 2) (_ BitVec 1))) (_ BitVec 1))
(declare-fun i0 () (_ BitVec 2))
(declare-fun e0 () (_ BitVec 1))
(assert (distinct ((as const (Array (_ BitVec 2) (_ BitVec 1))) #b1) (store a0 i0 #b1) (store a1 i0 e0) (store ((as const (Array (_ BitVec 2) (_ BitVec 1))) #b1) #b11 #b0)))
(assert (= (select a1 #b11) #b0))
(assert (= (select a1 i0) #b0))
(assert (= a1 (store (store ((as const (Array (_ BitVec 2) (_ BitVec 1))) #b1) #b01 #b1) #b11 #b0)))
(assert (= (f ((as const (Array (_ BitVec 2) (_ BitVec 1))) #b0)) e0))
(assert (= (f a1) (f (store ((as const (Array (_ BitVec 2) (_ BitVec 1))) #b1) #b10 #b0))))
(assert (= (f (store a0 i0 e0)) e0))
(check-sat)
