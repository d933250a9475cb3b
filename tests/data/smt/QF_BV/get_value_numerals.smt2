; get-value of terms holding binary and hexadecimal numerals.
(set-logic QF_BV)
(declare-fun n () (_ BitVec 3))
(declare-fun h () (_ BitVec 8))
(assert (= n #b101))
(assert (= h (bvadd #x0f ((_ zero_extend 5) n))))
(check-sat)
(get-value ((concat n #b1) (bvadd h #x01) n))
