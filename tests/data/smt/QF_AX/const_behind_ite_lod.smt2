; Two constant arrays of different elements joined through a write whose
; base is an if-then-else equal to one of them: the write's base names no
; constant array, and some index other than i escapes the write, so over
; an uninterpreted index sort the elements must be equal.
(set-logic QF_AX)
(declare-sort Index 0)
(declare-sort Element 0)
(declare-fun a () (Array Index Element))
(declare-fun i () Index)
(declare-fun d () Element)
(declare-fun e () Element)
(define-fun cd () (Array Index Element) ((as const (Array Index Element)) d))
(define-fun ce () (Array Index Element) ((as const (Array Index Element)) e))
(assert (= (store (ite (= ce a) a ce) i e) (store cd i e)))
(push 1)
(assert (not (= d e)))
(check-sat)
(pop 1)
(check-sat)
