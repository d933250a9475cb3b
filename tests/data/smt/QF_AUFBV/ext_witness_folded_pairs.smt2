; The equality of two arrays apart by their constants folds to false, and
; the extensionality lemma of each such pair named its witness after that
; false term: both pairs below shared one witness, at which the store had to
; differ from both constant arrays, and the script was answered unsat.
(set-logic QF_AUFBV)
(declare-fun f ((Array (_ BitVec 2) (_ BitVec 2))) (_ BitVec 2))
(declare-fun x () (_ BitVec 2))
(assert (= (f ((as const (Array (_ BitVec 2) (_ BitVec 2))) #b00)) x))
(assert (= (f ((as const (Array (_ BitVec 2) (_ BitVec 2))) #b01)) x))
(assert (not (= (f (store ((as const (Array (_ BitVec 2) (_ BitVec 2))) #b00) #b01 #b01)) x)))
(check-sat)
