; Conversions to bit vectors in a format whose significand is wider than
; 2^e (e = 2, 8 stored bits): each negates the known result, so every
; answer is unsat.
(set-logic QF_BVFP)
(declare-const x (_ FloatingPoint 2 9))
; 3.0 toward zero is 3
(push 1)
(assert (= x (fp #b0 #b10 #b10000000)))
(assert (not (= ((_ fp.to_sbv 8) RTZ x) #x03)))
(check-sat)
(pop 1)
; 3.5 toward zero is 3
(push 1)
(assert (= x (fp #b0 #b10 #b11000000)))
(assert (not (= ((_ fp.to_sbv 8) RTZ x) #x03)))
(check-sat)
(pop 1)
; 3.5 upward is 4
(push 1)
(assert (= x (fp #b0 #b10 #b11000000)))
(assert (not (= ((_ fp.to_sbv 8) RTP x) #x04)))
(check-sat)
(pop 1)
; 3.5 to nearest is 4
(push 1)
(assert (= x (fp #b0 #b10 #b11000000)))
(assert (not (= ((_ fp.to_sbv 8) RNE x) #x04)))
(check-sat)
(pop 1)
; 1.5 to nearest is 2
(push 1)
(assert (= x (fp #b0 #b01 #b10000000)))
(assert (not (= ((_ fp.to_sbv 8) RNE x) #x02)))
(check-sat)
(pop 1)
; -2.5 downward is -3
(push 1)
(assert (= x (fp #b1 #b10 #b01000000)))
(assert (not (= ((_ fp.to_sbv 8) RTN x) #xfd)))
(check-sat)
(pop 1)
; -2.5 to nearest is -2
(push 1)
(assert (= x (fp #b1 #b10 #b01000000)))
(assert (not (= ((_ fp.to_sbv 8) RNE x) #xfe)))
(check-sat)
(pop 1)
