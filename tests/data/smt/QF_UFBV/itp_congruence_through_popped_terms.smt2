; Interpolants under shallow incrementality, whose pop leaves the terms of
; the popped point in the congruence engine. In the second point s1 and b0
; are symbols of g2 alone, yet the refutation's congruence passes through
; (h s0) of the first point, over both sides: the lemma's interpolant would
; name s1, so the interpolant is refused rather than given wrong.
(set-logic QF_UFBV)
(declare-fun s0 () (_ BitVec 3))
(declare-fun s1 () (_ BitVec 3))
(declare-fun s2 () (_ BitVec 3))
(declare-fun a0 () (_ BitVec 3))
(declare-fun b0 () (_ BitVec 3))
(declare-fun b1 () (_ BitVec 3))
(declare-fun h ((_ BitVec 3)) (_ BitVec 3))
(push 1)
(assert (! (and (bvule s2 a0) (bvule a0 s0) (bvule s0 s2)) :interpolation-group g1))
(assert (! (and (bvult (h (h s2)) b1) (bvule b1 (h (h s0)))) :interpolation-group g2))
(assert (! (bvult (h (h s1)) (h (h s2))) :interpolation-group g1))
(assert (! (and (bvule s1 b0) (bvule b0 s2) (bvule s2 s1)) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
(pop 1)
(push 1)
(assert (! (and (bvule s2 a0) (bvule a0 s0) (bvule s0 s2)) :interpolation-group g1))
(assert (! (bvult (h (h s1)) (h (h s2))) :interpolation-group g2))
(assert (! (and (bvule s1 b0) (bvule b0 s2) (bvule s2 s1)) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
(pop 1)
