; The script of itp_interface_equality_lazy.smt2 under shallow
; incrementality: x, local to g1 in the second point, was a symbol of g2 in
; the popped first; and the third point's conjunction, converted in the
; first, must give its definitions again to its new group.
; Interpolation of lazy bit-vector conflicts that go through an equality of
; interface terms derived by congruence: the conflict's proof chains the
; bits' refutation with the congruence that gave the equality.
(set-logic QF_UFBV)
(declare-fun x () (_ BitVec 4))
(declare-fun y () (_ BitVec 4))
(declare-fun c () (_ BitVec 4))
(declare-fun h ((_ BitVec 4)) (_ BitVec 4))
(push 1)
(assert (! (and (bvule x y) (bvule y x)) :interpolation-group g1))
(assert (! (bvult (h x) (h y)) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
(pop 1)
(push 1)
(assert (! (and (= (h x) c) (bvule x y) (bvule y x)) :interpolation-group g1))
(assert (! (bvult c (h y)) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
(pop 1)
(push 1)
(assert (! (and (bvule x y) (bvule y x)) :interpolation-group g1))
(assert (! (and (bvult (h (h x)) c) (bvule c (h (h y)))) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
(get-interpolant (g2))
(pop 1)
