; Array values written as different terms may be one array: writes of
; different indices in another order, or a write of the element its base
; already holds there. Their equality folds to true, so no atom joins the
; two terms, and the search gave applications or reads over them different
; values: sat with a model that is not one. Each check is known by reading
; the cells.
(set-logic QF_AUFLIA)
(declare-fun f ((Array Int Int)) Int)
(declare-fun m () (Array (Array Int Int) Int))
(push 1)
(assert (not (= (f (store (store ((as const (Array Int Int)) 0) 0 1) 1 2))
                (f (store (store ((as const (Array Int Int)) 0) 1 2) 0 1)))))
(check-sat)
(pop 1)
(push 1)
(assert (not (= (f (store ((as const (Array Int Int)) 0) 0 1))
                (f (store (store ((as const (Array Int Int)) 0) 0 1) 1 0)))))
(check-sat)
(pop 1)
; As indices of reads.
(push 1)
(assert (not (= (select m (store (store ((as const (Array Int Int)) 0) 0 1) 1 2))
                (select m (store (store ((as const (Array Int Int)) 0) 1 2) 0 1)))))
(check-sat)
(pop 1)
; Values apart at one cell stay apart.
(assert (not (= (f (store (store ((as const (Array Int Int)) 0) 0 1) 1 2))
                (f (store (store ((as const (Array Int Int)) 0) 1 2) 0 2)))))
(assert (not (= (f (store ((as const (Array Int Int)) 0) 0 1)) (f ((as const (Array Int Int)) 0)))))
(check-sat)
