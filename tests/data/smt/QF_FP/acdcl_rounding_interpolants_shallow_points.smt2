; The script of acdcl_rounding_interpolants.smt2 under shallow
; incrementality, where each point is a label that the pop makes true and
; the engine keeps what the point made: the formulas of a popped point
; count for no group, so x1, in the second point a symbol of g2 alone, is
; no shared symbol because g1 had it in the first.
; Interpolants of the interval engine through rounding-mode variables,
; checked by the driver. First a shared variable whose equality with RTN is
; an atom of A before the lemma of its four constants names it: the lemma's
; equalities fall on both sides, and its interpolant must say the variable
; is none of A's constants, else I and B hold together with r0 = RTN. Then
; a variable of B alone fixed by B: the refutation under its constant needs
; no word of it, which would bring B's symbol into the interpolant. Last,
; A equates two distinct constants while B rounds with a variable: that
; equality alone is the conflict, found after the variable's lemma made a
; decision, in the search and in the driver's checks of the interpolant.
(set-logic QF_FP)
(declare-const r0 RoundingMode)
(declare-const x0 (_ FloatingPoint 3 5))
(declare-const x1 (_ FloatingPoint 3 5))
(declare-const x2 (_ FloatingPoint 3 5))
(push 1)
(assert (! (fp.lt ((_ to_fp 3 5) RNE (fp.neg x2)) (fp.sub RTP x0 (fp.add r0 x1 x0))) :interpolation-group g1))
(assert (! (fp.eq (ite (fp.eq ((_ to_fp 3 5) RNE x1) x1) (fp #b1 #b001 #b1100) (fp.add RTP x1 x2)) x1) :interpolation-group g1))
(assert (! (fp.isSubnormal (ite (fp.lt (fp.neg x0) (fp.neg x1)) (fp.neg (fp #b1 #b111 #b0000)) (ite (fp.isNaN x1) x2 x2))) :interpolation-group g1))
(assert (! (or (fp.lt (fp.sub RNE (fp.sub r0 x0 x2) (fp.sub RTP x1 x2)) (fp #b1 #b100 #b0110)) (fp.eq x1 (fp.add r0 (fp #b1 #b100 #b1001) x0))) :interpolation-group g2))
(assert (! (or (= r0 RTN) (fp.leq x0 (fp.sub RTZ x1 x2))) :interpolation-group g1))
(assert (! (= x2 (ite (fp.isNaN x1) (fp #b0 #b101 #b0111) (ite (fp.isSubnormal x1) x2 x0))) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
(pop 1)
(push 1)
(assert (! (and (fp.lt x0 (fp #b0 #b001 #b0000)) (fp.lt (fp #b0 #b000 #b0000) x0)) :interpolation-group g1))
(assert (! (and (= r0 RTP) (= x1 (fp.add r0 x0 x0)) (fp.gt x1 (fp #b0 #b010 #b0000))) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
(pop 1)
(push 1)
(assert (! (= RNE RTZ) :interpolation-group g1))
(assert (! (fp.isNaN (fp.sqrt r0 x0)) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
(pop 1)
