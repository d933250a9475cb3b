; Nested arrays with constant arrays of terms, checked five times: the terms a
; model check makes (the model's values and the evaluated assertions) shifted
; the ids of every term read after it, and the search of the fifth check went
; elsewhere. On the longer script this one is cut from, the ninth check took
; minutes with the model checks and a second without. The answers are z3's;
; the search figures must be the same with and without --check-models.
(set-logic QF_AUFLIA)
(declare-fun c0 () Int)
(declare-fun c1 () Int)
(declare-fun c2 () Int)
(declare-fun c3 () Bool)
(declare-fun c4 () Bool)
(declare-fun c5 () (Array Int Int))
(declare-fun c6 () (Array Int Int))
(declare-fun c7 () (Array Int (Array Int Int)))
(declare-fun c8 () (Array Int (Array Int Int)))
(declare-fun c9 () (Array Int (Array Int Int)))
(declare-fun f0 ((Array Int (Array Int Int))) Bool)
(declare-fun f1 ((Array Int (Array Int Int)) (Array Int (Array Int Int)) (Array Int (Array Int Int))) Int)
(declare-fun f2 ((Array Int (Array Int Int)) Int) Bool)
(assert (ite (xor (f0 c7) (= c8 c7)) c4 c3))
(check-sat)
(assert (f0 (store (store (store c9 (f1 c9 c9 ((as const (Array Int (Array Int Int))) c5)) c6) c2 c6) (ite false (ite (=> c4 c4) (+ (- 1) c0) c1) (f1 c9 (store c8 c0 c6) (store ((as const (Array Int (Array Int Int))) (store (select c8 0) c0 (* 3 (- 5)))) c2 ((as const (Array Int Int)) c1)))) (select (store ((as const (Array Int (Array Int Int))) (ite c4 ((as const (Array Int Int)) (select c6 c0)) c5)) (ite c3 c2 c1) (store ((as const (Array Int Int)) (select (store ((as const (Array Int Int)) (* 0 (- c1 c0))) c2 c1) (+ c2 3))) c0 c2)) (f1 (ite false ((as const (Array Int (Array Int Int))) c5) c8) (store c7 c0 c5) (store c7 c2 c5))))))
(check-sat-assuming (c4 (not c3) c3))
(assert c4)
(check-sat)
(check-sat)
(assert (ite (= (store (select (ite (f0 c9) (ite c3 c8 c7) c7) (select (ite c4 c5 c5) (f1 ((as const (Array Int (Array Int Int))) (store c6 c2 c0)) c8 c8))) c1 (f1 c8 (store (store c9 c0 ((as const (Array Int Int)) (let ((l1 c0)) l1))) (let ((l2 c0)) l2) (ite c3 c5 ((as const (Array Int Int)) (select ((as const (Array Int Int)) (let ((l3 (f1 ((as const (Array Int (Array Int Int))) (store (select c7 c1) (ite true c0 1) c2)) ((as const (Array Int (Array Int Int))) (store (store c5 c1 c2) 1 7)) c8))) (* 1 l3))) c0)))) (store (store c9 c2 ((as const (Array Int Int)) (- c0 c1))) (+ (- 1) c2) c6))) (store (store (select (store c9 c0 c6) (select ((as const (Array Int Int)) (ite (f0 c9) (ite c4 c2 c2) c0)) c0)) (select (store c5 6 (- 5)) (f1 ((as const (Array Int (Array Int Int))) c5) c7 c8)) (f1 (store ((as const (Array Int (Array Int Int))) ((as const (Array Int Int)) (ite c3 c0 c1))) c0 c6) (store c8 c2 ((as const (Array Int Int)) (let ((l4 c4)) c1))) (store c9 c1 ((as const (Array Int Int)) c1)))) (ite (and (ite c3 c3 c3) (ite c3 c4 true)) (f1 (store ((as const (Array Int (Array Int Int))) c6) c2 c5) (store c7 c1 c6) (store ((as const (Array Int (Array Int Int))) (store c6 c1 c1)) c1 c5)) (ite (f2 c9 c1) (let ((l5 c3)) (- 1)) (select c6 c2))) (ite (f0 (ite true c7 c8)) (* 2 (- c0 c2)) (- (select c5 c0) (ite c4 c1 c1))))) (or (>= (ite c4 (mod (+ (- 2) 5) 1) (ite (not c3) (- 1) c2)) (ite (or (xor c4 c3) (distinct c8 c8 c8)) (f1 (ite false c7 c7) (store c7 c2 c6) (store c8 c0 c6)) (mod (div c2 1) 3))) c3) (= (and (f0 (ite c4 (ite c3 c7 ((as const (Array Int (Array Int Int))) (store c5 c0 c1))) (store c7 c0 c6))) (ite (= (store c7 (- 4) c6) c9) c4 (f0 (store c7 c0 c5)))) (f0 (store (store (store c8 (- 3) c5) c2 (store ((as const (Array Int Int)) (f1 (ite c4 ((as const (Array Int (Array Int Int))) (store c5 c1 c2)) c8) (store c8 3 c6) (store c8 c2 ((as const (Array Int Int)) (f1 c9 ((as const (Array Int (Array Int Int))) (select c9 (- 1))) c9))))) 3 c0)) (f1 c7 (store c7 c0 c5) c9) (select (store c8 c1 c6) (- c0 c1)))))))
(assert (<= c2 c1))
(assert (f2 (store (store c8 (* 0 (* 1 (select c6 c2))) (store c5 (select ((as const (Array Int Int)) c0) (mod (- 1) 2)) (ite false c2 c2))) (select (store (store (ite c3 c6 c6) (mod c0 4) (ite true c0 c0)) (- (ite c3 c0 c0)) (+ (+ c1 c0) (ite c4 c2 9))) (select (store (select c7 0) (f1 c9 c9 c8) c2) (+ (+ c1 c1) (- 5)))) (store (select c7 (- (select c6 c0))) (select (store (store c5 7 c1) (let ((l6 false)) 1) (f1 ((as const (Array Int (Array Int Int))) (store c5 c2 c0)) c7 c8)) (f1 (store c8 c1 c6) (store c8 c2 c5) (store c9 c1 c6))) (- (ite c4 (* 2 c2) (+ c1 c2))))) (let ((l7 (+ (ite (= c3 c4) (div (let ((l8 6)) c1) 2) c0) c1))) (- (div (ite (or c3 c3) (div c0 1) c0) 3)))))
(check-sat)
