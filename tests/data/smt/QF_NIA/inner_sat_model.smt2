; The non-linear check hands the atoms and products of the search to an
; inner linear solver. Here that solver answers sat for them with a model
; that breaks one of its bounds; trusted, the outer model built from it
; failed. The inner answer counts only with a model that holds, and the
; search goes on with lemmas to a model of every assertion.
(set-logic QF_NIA)
(set-option :produce-models true)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun p_1 () Bool)
(assert (<= (- 8) x0))
(assert (<= (- 8) x1))
(assert (<= (- 8) x2))
(assert (<= x2 8))
(assert (> (+ (* 2 (* (* x1 x2) x1)) (* (- 3) (* (* x2 x1) x1))) 0))
(assert (> (* (- 1) (* x2 x1)) (- 3)))
(assert (distinct (+ (div x1 x0) (div x2 x2)) 3))
(assert (>= (* (- 2) (* (* x2 x1) x2)) (- 74)))
(assert (not p_1))
(assert (= (ite (<= x1 8) x2 (+ x2 1)) x2))
(check-sat)
(get-model)
