; The first check's lemmas place (<= x0 x2) in g1 by its symbols. A formula
; of g1 inside the point holds it; once the pop takes that formula back,
; no formula in scope holds it, and the assumption of the last check goes
; with B: the interpolant of g1 is x0 - x2 > 1/3, not false.
(set-option :config interpolation=true)
(set-logic QF_RDL)
(declare-fun x0 () Real)
(declare-fun x1 () Real)
(declare-fun x2 () Real)
(assert (! (not (< (- x1 x0) (- 7.0))) :interpolation-group g1))
(check-sat-assuming ((not (= (- x0 x2) 0.0)) (not (< (- x2 x0) (- (/ 1.0 3.0))))))
(assert (! (< (- x2 x0) (- (/ 1.0 3.0))) :interpolation-group g1))
(push 1)
(assert (! (<= (- x0 x2) 0.0) :interpolation-group g1))
(check-sat)
(pop 1)
(check-sat-assuming ((<= (- x0 x2) 0.0)))
(get-interpolant (g1))
