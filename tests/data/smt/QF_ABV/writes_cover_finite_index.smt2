; Over a finite index sort the writes of two chains can cover every index,
; and then the chains are equal whatever their constant arrays hold: the
; defaults must not be compared. Each check is known by counting indices.
(set-logic QF_ABV)
(declare-fun i () (_ BitVec 1))
(declare-fun j () (_ BitVec 1))
(declare-fun a () (Array (_ BitVec 2) (_ BitVec 2)))
(declare-fun k () (_ BitVec 2))
; Ground: both indices of a 1-bit sort written.
(push 1)
(assert (= (store (store ((as const (Array (_ BitVec 1) (_ BitVec 2))) #b00) #b0 #b01) #b1 #b01)
           ((as const (Array (_ BitVec 1) (_ BitVec 2))) #b01)))
(check-sat)
(pop 1)
; Symbolic indices forced apart.
(push 1)
(assert (distinct i j))
(assert (= (store (store ((as const (Array (_ BitVec 1) (_ BitVec 2))) #b00) i #b01) j #b01)
           ((as const (Array (_ BitVec 1) (_ BitVec 2))) #b01)))
(check-sat)
(pop 1)
; The same writes at indices that only the search finds equal: one cell
; keeps the default 00.
(push 1)
(assert (bvule i j))
(assert (bvuge i j))
(assert (= (store (store ((as const (Array (_ BitVec 1) (_ BitVec 2))) #b00) i #b01) j #b01)
           ((as const (Array (_ BitVec 1) (_ BitVec 2))) #b01)))
(check-sat)
(pop 1)
; Two chains over different constant arrays covering the four 2-bit indices.
(push 1)
(assert (= a (store (store ((as const (Array (_ BitVec 2) (_ BitVec 2))) #b00) #b00 #b11) k #b11)))
(assert (= a (store (store ((as const (Array (_ BitVec 2) (_ BitVec 2))) #b11) #b01 #b00) #b10 #b00)))
(check-sat)
(pop 1)
; Three indices written of four: the fourth reads both defaults.
(push 1)
(assert (= (store (store (store ((as const (Array (_ BitVec 2) (_ BitVec 2))) #b00) #b00 #b01) #b01 #b01) k #b01)
           ((as const (Array (_ BitVec 2) (_ BitVec 2))) #b01)))
(assert (not (= k #b10)))
(check-sat)
(pop 1)
