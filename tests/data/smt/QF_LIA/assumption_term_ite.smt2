; An assumption's term-level if-then-else means what it means in an
; assertion: -(ite (v != 0) v 0) >= 0 and v > 0 contradict, as an assumed
; term (the unsat assumptions name it as written), through a Boolean
; constant defined as it, and as a term whose assertion was popped before
; the check.
(set-logic QF_LIA)
(declare-fun v () Int)
(declare-fun w () Int)
(declare-fun p () Bool)
(check-sat-assuming ((>= (- (ite (distinct v 0) v 0)) 0) (> v 0) (> w 0)))
(get-unsat-assumptions)
(check-sat-assuming ((>= (- (ite (distinct v 0) v 0)) 0) (< v 0)))
(get-value (v))
(check-sat-assuming ((not (<= (ite (> v 2) (+ v 1) 0) 3)) (< v 3)))
(check-sat-assuming ((not (<= (ite (> v 2) (+ v 1) 0) 3))))
(push 1)
(assert (= p (>= (- (ite (distinct v 0) v 0)) 0)))
(check-sat-assuming (p (> v 0)))
(check-sat-assuming ((! (<= (ite (= w v) (+ w 1) w) v) :named q) (= w v)))
(pop 1)
(push 1)
(assert (>= (- (ite (distinct w 0) w 0)) 0))
(pop 1)
(check-sat-assuming ((>= (- (ite (distinct w 0) w 0)) 0) (> w 0)))
(assert (> v 0))
(check-sat-assuming ((>= (- (ite (distinct v 0) v 0)) 0)))
(check-sat)
