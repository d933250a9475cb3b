; (f3 c2 (store c13 c4 c5) c16) occurs only positively: the search may keep
; it false without telling the model, which then gives it its value by
; congruence. The model's value of (store c13 c4 c5) writes both cells of
; its 1-bit index over c13's constant array and equals c15's at every index:
; it must be the same value, or the application stands apart from the false
; one over c15 and takes another value at the same arguments.
(set-logic QF_AUFBV)
(declare-fun c0 () (_ BitVec 3))
(declare-fun c1 () (_ BitVec 3))
(declare-fun c2 () (_ BitVec 3))
(declare-fun c4 () (_ BitVec 1))
(declare-fun c5 () (_ BitVec 2))
(declare-fun c7 () (_ BitVec 2))
(declare-fun c10 () Bool)
(declare-fun c13 () (Array (_ BitVec 1) (_ BitVec 2)))
(declare-fun c14 () (Array (_ BitVec 1) (_ BitVec 2)))
(declare-fun c15 () (Array (_ BitVec 1) (_ BitVec 2)))
(declare-fun c16 () (Array (_ BitVec 2) (_ BitVec 3)))
(declare-fun c18 () (Array (_ BitVec 3) (_ BitVec 1)))
(declare-fun c21 () (Array (_ BitVec 3) (Array (_ BitVec 1) (_ BitVec 2))))
(declare-fun f0 ((_ BitVec 2)) Bool)
(declare-fun f3 ((_ BitVec 3) (Array (_ BitVec 1) (_ BitVec 2)) (Array (_ BitVec 2) (_ BitVec 3))) Bool)
(assert (ite (f0 (ite (f3 c0 c15 ((as const (Array (_ BitVec 2) (_ BitVec 3))) c0)) (_ bv0 2) (select (select c21 c1) (select c18 c0)))) (ite (distinct c2 c0 c1) (bvult (let ((l5 (ite (bvslt c2 (_ bv7 3)) (select c14 (_ bv1 1)) c7))) l5) c7) (ite (f3 c2 (store c14 c4 c7) c16) false (f3 c2 (store c13 c4 c5) c16))) c10))
(check-sat)
