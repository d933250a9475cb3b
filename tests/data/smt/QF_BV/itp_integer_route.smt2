; Interpolation through the integer encoding: A keeps the shared s and the
; shared sum s + t at most 3 through words of its own, B keeps them at least
; 5 through its own. The integer interpolants come back as bounds on s and
; on s + t themselves, read without wrap-around.
(set-logic QF_BV)
(declare-fun s () (_ BitVec 8))
(declare-fun t () (_ BitVec 8))
(declare-fun a () (_ BitVec 8))
(declare-fun b () (_ BitVec 8))
(declare-fun c () (_ BitVec 8))
(declare-fun d () (_ BitVec 8))
(push 1)
(assert (! (and (bvule s a) (bvule a #x03)) :interpolation-group g1))
(assert (! (and (bvule #x05 b) (bvule b s)) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
(pop 1)
(push 1)
(assert (! (and (bvule t c) (bvule (bvadd s t) (bvmul #x03 c)) (bvule c #x01)) :interpolation-group g1))
(assert (! (and (bvule #x05 d) (bvule d (bvadd s t))) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
(pop 1)
