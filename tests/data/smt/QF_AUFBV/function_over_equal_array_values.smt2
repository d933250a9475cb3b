; Array values written as different terms may be one array: here writes of
; both cells of a 1-bit index sort over a constant array equal the constant
; array of the written element. Their equality folds to true, so no atom
; joins the two terms, and the search gave applications over them different
; values: sat with a model that is not one. Each check is known by reading
; the cells.
(set-logic QF_AUFBV)
(declare-fun f ((Array (_ BitVec 1) (_ BitVec 1))) (_ BitVec 1))
(declare-fun a0 () (Array (_ BitVec 1) (_ BitVec 1)))
(declare-fun e0 () (_ BitVec 1))
(declare-fun m () (Array (Array (_ BitVec 1) (_ BitVec 1)) (_ BitVec 1)))
(declare-fun x () (_ BitVec 1))
; After a0 and e0 are substituted, (store a0 #b1 e0) is the covering store
; and the equality with the constant array folds away.
(push 1)
(assert (= (f (store ((as const (Array (_ BitVec 1) (_ BitVec 1))) #b0) #b0 #b1))
           (f ((as const (Array (_ BitVec 1) (_ BitVec 1))) #b1))))
(assert (not (= (f (store a0 #b1 #b1)) (f a0))))
(assert (= e0 #b1))
(assert (= ((as const (Array (_ BitVec 1) (_ BitVec 1))) #b1) (store a0 #b1 e0)))
(assert (= (store ((as const (Array (_ BitVec 1) (_ BitVec 1))) #b0) #b0 #b1) a0))
(check-sat)
(pop 1)
; The two values side by side.
(push 1)
(assert (not (= (f ((as const (Array (_ BitVec 1) (_ BitVec 1))) #b1))
                (f (store (store ((as const (Array (_ BitVec 1) (_ BitVec 1))) #b0) #b0 #b1)
                          #b1 #b1)))))
(check-sat)
(pop 1)
; As indices of reads.
(push 1)
(assert (not (= (select m ((as const (Array (_ BitVec 1) (_ BitVec 1))) #b1))
                (select m (store (store ((as const (Array (_ BitVec 1) (_ BitVec 1))) #b0) #b0 #b1)
                                 #b1 #b1)))))
(check-sat)
(pop 1)
; A symbolic cell: the applications differ only where x keeps the arrays
; apart, so x is #b0.
(assert (not (= (f ((as const (Array (_ BitVec 1) (_ BitVec 1))) #b1))
                (f (store (store ((as const (Array (_ BitVec 1) (_ BitVec 1))) #b0) #b0 #b1)
                          #b1 x)))))
(check-sat)
(get-value (x))
