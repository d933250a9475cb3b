; The first check's assumption leaves its atom 3y + x < 6 in the solver
; past the shallow pop, and the next interpolant places it in g1 by its
; symbols alone. A formula of g1 inside the second point holds it; after
; that point's pop no formula does, and the atom assumed the other way is
; of B: in every system the interpolant of g1 is 3y + x < -89, which g1
; implies (g1 alone is satisfiable). While the pop left the hold in place,
; the assumption went with A and the interpolant was false.
(set-option :config interpolation=true)
(set-option :config shallow_incrementality=true)
(set-logic QF_LRA)
(declare-fun x () Real)
(declare-fun y () Real)
(declare-fun z () Real)
(assert (! (<= x 1.0) :interpolation-group g1))
(assert (! (= z 8.0) :interpolation-group g1))
(push 1)
(check-sat-assuming ((< (+ (* 3.0 y) x) 6.0)))
(pop 1)
(assert (! (< (+ z (* 0.5 y)) (- 7.0)) :interpolation-group g1))
(check-sat-assuming ((< z 2.0)))
(get-interpolant (g1))
(push 1)
(assert (! (< (+ (* 3.0 y) x) 6.0) :interpolation-group g1))
(check-sat)
(pop 1)
(check-sat-assuming ((>= (+ (* 3.0 y) x) 6.0)))
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=1)
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=2)
(get-interpolant (g1))
