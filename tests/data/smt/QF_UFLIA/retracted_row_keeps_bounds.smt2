; The pushed scope's conflict leaves rows of its equalities behind, whose
; retraction at the pop pivots x1 out of the basis while its value is below
; the bound x1 >= 0 (from -3*x1 <= 1, x1 an integer); the check repairs
; basic variables only, so x1 must come back within its bound there.
; Answers: sat (x0 = x1 = 0, f(0) = 6); unsat (x1 = x0 <= 6 < g = x1);
; unsat (x1 >= 0 and x2 >= -6 give x1 + x2 >= -6).
(set-logic QF_UFLIA)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun f (Int) Int)
(declare-fun g (Int Int) Int)
(assert (<= x0 6))
(assert (<= (- 6) x2))
(assert (<= x2 6))
(assert (=> (>= x1 1) (= (g x2 x1) x0)))
(assert (= (f x0) 6))
(assert (<= (* (- 2) x0) 0))
(assert (not (> (* (- 3) x1) 1)))
(assert (> (+ (f x1) x1) 2))
(check-sat)
(push 1)
(assert (<= x0 8))
(assert (= (g x2 x1) x1))
(assert (> (g x2 x1) 6))
(assert (<= x0 7))
(assert (= x1 x0))
(assert (= (f (f x0)) 8))
(check-sat)
(pop 1)
(assert (< (+ x1 x2) (- 6)))
(check-sat)
