; An extensionality lemma names its witness after the equality's term id.
; Ids freed by the pop come back for an equality over arrays of another
; index sort, whose witness then took a name already given to a word of
; another width ("A symbol with name ... already exists").
(set-logic QF_AUFBV)
(declare-fun c0 () (_ BitVec 2))
(declare-fun c1 () (_ BitVec 2))
(declare-fun c2 () (_ BitVec 2))
(declare-fun c3 () (_ BitVec 2))
(declare-fun c11 () (_ BitVec 1))
(declare-fun c12 () Bool)
(declare-fun c16 () (Array (_ BitVec 1) (_ BitVec 2)))
(declare-fun c19 () (Array (_ BitVec 2) (Array (_ BitVec 1) (_ BitVec 2))))
(declare-fun f0 ((Array (_ BitVec 2) (Array (_ BitVec 1) (_ BitVec 2))) (_ BitVec 2)) Bool)
(assert (f0 (store c19 (ite (f0 ((as const (Array (_ BitVec 2) (Array (_ BitVec 1) (_ BitVec 2)))) c16) c3) (select ((as const (Array (_ BitVec 1) (_ BitVec 2))) (_ bv0 2)) c11) c0) c16) c2))
(push 1)
(pop 1)
(assert (f0 ((as const (Array (_ BitVec 2) (Array (_ BitVec 1) (_ BitVec 2)))) ((as const (Array (_ BitVec 1) (_ BitVec 2))) c2)) c1))
(check-sat-assuming ((not c12)))
