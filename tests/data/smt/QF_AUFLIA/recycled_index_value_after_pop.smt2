; (f 1) is mapped in the scope, where the simplex gives it a fraction that
; the internal search's integral model hides; after the pop its number is
; handed out again for (f 1) as a mere array index, outside every row and
; bound, and kept that fraction in the final model.
(set-logic QF_AUFLIA)
(declare-fun f (Int) Int)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun a7 () (Array Int Int))
(declare-fun a8 () (Array Int Int))
(declare-fun a9 () (Array Int Int))
(check-sat-assuming ((distinct (select (ite (= 1 x1) a8 (store a8 0 0)) 1) 0)))
(push 1)
(check-sat-assuming ((> (f 0) (ite (> 0 x2) 0 1))))
(assert (not (> x1 (* 3 (f 1)))))
(check-sat)
(pop 1)
(assert (= (select a9 (f 1)) (+ (ite (= a9 a7) 0 1) (- x2 1))))
(check-sat)
