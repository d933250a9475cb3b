; The outer assertions are unsat by themselves, which the first check finds.
; A point whose assertion folds to false answers unsat without the search;
; once it is popped, the outer refutation still stands, and every later
; check, with assumptions or without, has the outer core.
(set-option :produce-unsat-cores true)
(set-logic QF_LIA)
(declare-fun x () Int)
(declare-fun p () Bool)
(assert (! (> x 0) :named pos))
(assert (! (< x 0) :named neg))
(check-sat-assuming (p))
(get-unsat-core)
(push 1)
(assert (! (< x x) :named never))
(check-sat)
(get-unsat-core)
(pop 1)
(check-sat-assuming (p))
(get-unsat-core)
(check-sat)
(get-unsat-core)
