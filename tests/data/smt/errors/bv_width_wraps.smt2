; 2^32 + 1 bits would be cut to 1 bit, and then #b1 would fit.
(set-logic QF_BV)
(declare-fun x () (_ BitVec 4294967297))
(assert (= x #b1))
(check-sat)
(get-value (x))
