; The driver's interpolant check refuses a wrong interpolant: told to check
; true in place of the interval engine's interpolant, it finds true and B
; satisfiable together and fails the run.
(set-logic QF_FP)
(declare-const x (_ FloatingPoint 3 5))
(declare-const a (_ FloatingPoint 3 5))
(declare-const b (_ FloatingPoint 3 5))
(assert (! (and (fp.lt x a) (fp.lt a (fp #b0 #b011 #b0000))) :interpolation-group g1))
(assert (! (and (fp.lt (fp #b0 #b100 #b0000) b) (fp.lt b x)) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
