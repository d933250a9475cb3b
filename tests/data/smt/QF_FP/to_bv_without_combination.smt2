(set-logic QF_FP)
(declare-const x Float32)
(assert (= ((_ fp.to_ubv 8) RTZ x) #x05))
(check-sat)
