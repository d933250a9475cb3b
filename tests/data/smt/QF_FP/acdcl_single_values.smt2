; The interval engine on a - a with a an infinity: the difference is NaN
; in every mode, which a hull of NaN and the zeros left open, so a search
; that had split a to one infinity took it as a model: the first and third
; checks, unsat, were answered sat, and the last with a model that fails.
; Verdicts by construction:
; inf - inf, NaN / x and NaN * x are NaN, which fp.eq and fp.lt nothing;
; the last check is a generated script, sat by z3, its model checked.
(set-logic QF_FP)
(set-option :produce-models true)
(declare-const x0 (_ FloatingPoint 8 24))
(declare-const x1 (_ FloatingPoint 8 24))
(declare-const x2 (_ FloatingPoint 5 11))
(declare-const x3 (_ FloatingPoint 5 11))
(declare-const x4 (_ FloatingPoint 5 11))
(push 1)
(assert (fp.isInfinite x0))
(assert (fp.eq x1 (fp.div RTN (fp.sub RTN x0 x0) x0)))
(check-sat)
(pop 1)
(push 1)
(assert (fp.isInfinite x0))
(assert (fp.isNaN (fp.div RTN (fp.sub RTN x0 x0) x0)))
(check-sat)
(pop 1)
(push 1)
(assert (fp.isInfinite x2))
(assert (fp.lt (fp.mul RNE (fp.sub RTZ x2 x2) x3) (fp.add RNE x4 (fp.sub RTP x2 x2))))
(check-sat)
(pop 1)
(assert (not (fp.lt (fp.neg (fp.neg x4)) (fp.add RTN x2 ((_ to_fp 5 11) RTZ x1)))))
(assert (or (fp.eq x1 (fp.div RTN (fp.sub RTN x0 x0) x0)) (fp.geq (ite (fp.isNaN x4) x1 x0) (fp #b0 #b00101010 #b00010111110111100101010))))
(assert (fp.isInfinite (ite (fp.lt ((_ to_fp 5 11) RNE x0) (fp.div RTZ (fp #b0 #b11111 #b0000000001) x2)) (fp.neg x3) (ite (fp.geq x3 x2) x4 x4))))
(assert (or (fp.lt (fp.sub RTP (fp #b1 #b00010 #b1101100110) (fp.div RTN x4 x4)) (fp.sub RTP ((_ to_fp 5 11) RNE x1) (fp.mul RTN (fp #b1 #b01000 #b0101110010) x4))) (fp.eq (fp.mul RTP x1 x0) (fp.neg x0))))
(assert (fp.isNaN x3))
(check-sat)
