; Writes of one index over constant arrays of different defaults can agree
; only at the two written indices of the eight, so c15 cannot equal both:
; unsat (z3 4.8 answers sat here, with a model its own evaluation refutes).
(set-logic QF_AUFBV)
(declare-fun c3 () (_ BitVec 3))
(declare-fun c5 () (_ BitVec 3))
(declare-fun c15 () (Array (_ BitVec 3) (_ BitVec 3)))
(assert (= c15 (store ((as const (Array (_ BitVec 3) (_ BitVec 3))) #b101) #b010 c5)))
(assert (= c15 (store ((as const (Array (_ BitVec 3) (_ BitVec 3))) #b110) c3 c3)))
(check-sat)
