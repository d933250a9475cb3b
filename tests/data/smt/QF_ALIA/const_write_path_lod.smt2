; Constant arrays of different elements joined through writes: over an
; index sort with more values than writes, some index escapes every write,
; so the two elements must be equal. No read names that index.
(set-logic QF_ALIA)
(declare-fun a () (Array Int Int))
(declare-fun b () (Array Int Int))
(declare-fun c () (Array Int Int))
(declare-fun i () Int)
(declare-fun k () Int)
(declare-fun v () Int)
(define-fun K ((x Int)) (Array Int Int) ((as const (Array Int Int)) x))
; One write between the two constant arrays.
(push 1)
(assert (or (and (= a (K 0)) (= b (K 1))) (and (= a (K 2)) (= b (K 3)))))
(assert (= b (store a i v)))
(check-sat)
(pop 1)
; Two writes, through a class that holds no constant array.
(push 1)
(assert (or (= a (K 0)) (= a (K 2))))
(assert (or (= c (K 1)) (= c (K 3))))
(assert (= b (store a i 1)))
(assert (= c (store b k 1)))
(check-sat)
(pop 1)
; Equal elements are no conflict.
(push 1)
(assert (or (= a (K 0)) (= a (K 2))))
(assert (or (= b (K 2)) (= b (K 3))))
(assert (= b (store a i v)))
(check-sat)
(get-value (v))
(pop 1)
