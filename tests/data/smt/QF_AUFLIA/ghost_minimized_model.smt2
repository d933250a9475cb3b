; Minimising the model under ghost filtering: a variable whose clauses hold
; only through a ghost (an atom the theories never saw, whose value is
; theirs) must keep its value, or the model the last check prints breaks
; the first assertion.
(set-logic QF_AUFLIA)
(declare-fun g (Int Int) Int)
(declare-fun p (Int) Bool)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun b4 () Bool)
(declare-fun b5 () Bool)
(declare-fun b6 () Bool)
(declare-fun a7 () (Array Int Int))
(declare-fun a9 () (Array Int Int))
(assert (=> (p x2) (=> (and (p (- x1 x1)) (not b5)) (not (<= (+ (ite b6 0 x2) (ite b4 x1 x2)) (+ (+ x2 x1) x1))))))
(check-sat-assuming ((= x2 (- 1)) (= b4 (>= x2 (+ 2 5))) (= x1 x2)))
(check-sat-assuming ((not (p (+ (ite (< x2 x1) x2 1) (select a9 x1))))))
(assert (= (+ x1 (- x1 x2)) (- (- x1) (* (- 2) 4))))
(assert (or (= x1 (g (select a7 (- 1)) 0)) (not (= (+ x1 x1) (select (store a9 x1 x1) x1)))))
(check-sat)
