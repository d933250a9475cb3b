; The driver's interpolant check refuses a wrong interpolant: told to check
; the negation of the lazy engine's interpolant s <= 3, it finds that A does
; not imply it and fails the run.
(set-logic QF_BV)
(declare-fun s () (_ BitVec 8))
(declare-fun a () (_ BitVec 8))
(declare-fun b () (_ BitVec 8))
(assert (! (and (bvule s a) (bvule a #x03)) :interpolation-group g1))
(assert (! (and (bvule #x05 b) (bvule b s)) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
