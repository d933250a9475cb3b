; Through the flat interface with the lemmas-on-demand array engine, whose
; complete check has the linear solver build a model in mid-search: a
; wished disequality over a variable eliminated as unconstrained was read
; from that variable's stale simplex value, looked open at every delta, and
; the model gave up (answered unknown).
(set-logic QF_AUFLIA)
(declare-fun c0 () Int)
(declare-fun c1 () Int)
(declare-fun c2 () Int)
(declare-fun c3 () Bool)
(declare-fun c4 () Bool)
(declare-fun c5 () (Array Int Int))
(declare-fun c6 () (Array Int Int))
(declare-fun c7 () (Array Int (Array Int Int)))
(declare-fun f0 ((Array Int Int)) Int)
(declare-fun f1 ((Array Int (Array Int Int)) Int) Bool)
(declare-fun f2 ((Array Int (Array Int Int))) Int)
(declare-fun f3 (Int) Int)
(assert (< (ite (f1 c7 c0) c1 (f0 c5)) (- c2 c0)))
(assert (> (- c0) (f2 (store (store c7 (select c6 (select c6 c2)) (store c5 (select c5 c0) (- c1 c2))) (select (store c6 c0 (+ 9 c0)) (select (store c5 2 6) (+ c2 6))) c5))))
(assert (= (xor (>= (let ((l1 c2)) l1) (- c0 c1)) (ite (f1 c7 1) (<= (select (ite c3 ((as const (Array Int Int)) c2) c6) (select c6 c1)) (f3 c1)) (f1 (store (store c7 (- 4) ((as const (Array Int Int)) c2)) (f0 ((as const (Array Int Int)) c0)) c6) (select c6 5)))) (f1 c7 c1)))
(assert (ite (f1 c7 (select (select ((as const (Array Int (Array Int Int))) c5) c2) c1)) (<= (+ (mod (select ((as const (Array Int Int)) c2) (select c6 4)) 2) (select (select c7 c0) (select ((as const (Array Int Int)) 4) c0))) (- c1)) (f1 c7 (+ c0 (- c1 (+ c0 (ite c3 c1 c0)))))))
(check-sat)
