; The first check splits the disequality of g1 by a theory lemma whose new
; atom x0 - x1 <= -1 joins g1, the group its symbols fit. The second check
; assumes that atom: no formula holds it, so it goes with B, and the
; interpolant of g1 is x0 - x1 >= 6 in every system, not false (A alone is
; satisfiable).
(set-option :config interpolation=true)
(set-logic QF_IDL)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(assert (! (not (distinct (- x1 x0) (- 6))) :interpolation-group g1))
(assert (! (distinct (- x0 x1) (- 1)) :interpolation-group g1))
(check-sat-assuming ((<= x2 5)))
(check-sat-assuming ((not (= (- x0 x1) (- 9))) (<= (- x0 x1) (- 1)) (<= (- x2 x0) 5)))
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=1)
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=2)
(get-interpolant (g1))
