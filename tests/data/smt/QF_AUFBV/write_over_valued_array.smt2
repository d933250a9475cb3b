; The write chain under f2 loses its overwritten store to preprocessing, so
; the model's array for it is a write to c17's value, which joins that value
; only once normalized; the application over the original chain must not
; take a default value before then.
(set-logic QF_AUFBV)
(declare-fun c0 () (_ BitVec 8))
(declare-fun c1 () (_ BitVec 8))
(declare-fun c2 () (_ BitVec 8))
(declare-fun c13 () (Array (_ BitVec 8) (_ BitVec 8)))
(declare-fun c17 () (Array (_ BitVec 8) (Array (_ BitVec 8) (_ BitVec 8))))
(declare-fun c18 () (Array (_ BitVec 8) (Array (_ BitVec 8) (_ BitVec 8))))
(declare-fun f2 ((Array (_ BitVec 8) (Array (_ BitVec 8) (_ BitVec 8))) (_ BitVec 16) (_ BitVec 3)) Bool)
(assert (= ((as const (Array (_ BitVec 8) (Array (_ BitVec 8) (_ BitVec 8)))) c13) (store c18 #x5a c13)))
(assert (not (f2 (store (store (store c17 c1 ((as const (Array (_ BitVec 8) (_ BitVec 8))) #x95)) #x50 (select c18 c0)) c1 ((as const (Array (_ BitVec 8) (_ BitVec 8))) c2)) #x005c #b001)))
(check-sat)
