; Bit-blasted conversions on formats with two or three exponent bits, each
; input pinned and the result asked to differ from its exact value (all
; unsat). NaN of (_ FloatingPoint 2 4) read as -4.5 goes to -5 toward
; -infinity (the shift truncated it to -4); 1/8 of (2 4) stays subnormal in
; (3 4) (it came out 1/4); 1/16 of (3 3) rounds upward to 1 (its count of
; fraction places wrapped, and it passed as integral).
(set-logic QF_BVFP)
(declare-const x (_ FloatingPoint 2 4))
(declare-const y (_ FloatingPoint 3 3))
(push 1)
(assert (= x (fp #b1 #b11 #b111)))
(assert (distinct ((_ fp.to_sbv 6) RTN x) #b111011))
(check-sat)
(pop 1)
(push 1)
(assert (= x (fp #b0 #b00 #b001)))
(assert (distinct ((_ to_fp 3 4) RNE x) (fp #b0 #b000 #b100)))
(check-sat)
(pop 1)
(assert (= y (fp #b0 #b000 #b01)))
(assert (or (distinct (fp.roundToIntegral RTP y) (fp #b0 #b011 #b00))
            (distinct ((_ fp.to_sbv 3) RTP y) #b001)))
(check-sat)
