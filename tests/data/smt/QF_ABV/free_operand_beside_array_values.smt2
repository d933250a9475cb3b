; e0 occurs once: the equality over it is free-coded, and its calculator
; gives e0 the value that makes the equality false. With array values to
; build (a6 = a1 holds), e0 took a value of its own before the calculator
; ran, and the model failed: "term is not free".
(set-logic QF_ABV)
(declare-fun a1 () (Array (_ BitVec 3) (_ BitVec 4)))
(declare-fun a4 () (Array (_ BitVec 3) (_ BitVec 4)))
(declare-fun a6 () (Array (_ BitVec 3) (_ BitVec 4)))
(declare-fun i7 () (_ BitVec 3))
(declare-fun e0 () (_ BitVec 4))
(assert (or (= (select a4 i7) e0) (= a6 a1)))
(check-sat)
