; The message names the file and the line, and nothing follows it.
(set-logic QF_LIA)
(declare-fun x () Int) (assert (= y 1))
(check-sat)
