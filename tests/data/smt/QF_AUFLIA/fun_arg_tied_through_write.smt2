; Arrays joined by a write and kept apart only as arguments of g. With the
; argument test off, the pair still needs its extensionality lemma: the
; model must not give the two arrays one value (the write's cell may be the
; very value the other array holds there), and where the reads force that
; value nothing else refutes the script.
(set-logic QF_AUFLIA)
(declare-fun a () (Array Int Int))
(declare-fun b () (Array Int Int))
(declare-fun i () Int)
(declare-fun e () Int)
(declare-fun g ((Array Int Int)) Int)
(push 1)
(assert (= (store b i e) a))
(assert (distinct (g b) (g a)))
(check-sat)
(get-value ((= a b)))
(pop 1)
(assert (distinct (g a) (g (store a i e))))
(assert (<= (select a i) e))
(assert (>= (select a i) e))
(check-sat)
