; An application over a read that preprocessing replaced by the element it
; reads, in a model whose array values wait for other classes: the read's
; class holds only the read and the read evaluated, so the application
; waits for the replacement. Valued before it, it took a value of its own
; apart from that of the application over the element.
(set-logic QF_AUFLIA)
(declare-fun i () Int)
(declare-fun p () Bool)
(declare-fun a () (Array Int Int))
(declare-fun b () (Array Int (Array Int Int)))
(declare-fun f (Int (Array Int Int)) Int)
(declare-fun g ((Array Int Int)) Int)
(assert (= (ite p (store b i a) ((as const (Array Int (Array Int Int))) a)) b))
(push 1)
(assert (= 0 (g (select (store b i a) i))))
(check-sat)
(get-value ((g (select (store b i a) i)) (g a)))
(pop 1)
(assert (= i (f i (select (store b i a) i))))
(check-sat)
(get-value ((= (f i (select (store b i a) i)) (f i a))))
