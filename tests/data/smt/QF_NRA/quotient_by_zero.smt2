; A quotient by zero is a number in every model, also when its dividend is
; a product whose value the model makes exact; equal dividends share one
; quotient; a quotient of no table entry is a number too.
(set-option :produce-models true)
(set-logic QF_NRA)
(declare-fun x () Real)
(declare-fun y () Real)
(declare-fun z () Real)
(declare-fun w () Real)
(declare-fun v () Real)
(assert (= z 0))
(assert (> (/ (* x y) z) 1))
(assert (< (/ w z) 0))
(assert (> x 1))
(assert (> y 1))
(assert (= v (* x y)))
(check-sat)
(get-value ((/ (* x y) z) (/ w z) (/ v z) (/ 5.0 z) (= (/ v z) (/ (* x y) z)) (* x y)))
