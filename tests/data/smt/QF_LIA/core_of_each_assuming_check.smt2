; Each unsat check under assumptions has a core of its own: the core of
; an earlier check needed assumptions this one does not make. Assumptions
; that contradict each other need no assertion at all.
(set-option :produce-unsat-cores true)
(set-logic QF_LIA)
(declare-fun x () Int)
(declare-fun p () Bool)
(declare-fun q () Bool)
(assert (! (= p (> x 5)) :named high))
(assert (! (= q (< x 0)) :named low))
(check-sat-assuming (p (< x 3)))
(get-unsat-core)
(check-sat-assuming (q (> x 1)))
(get-unsat-core)
(check-sat-assuming ((not p) p))
(get-unsat-core)
(check-sat-assuming (p (< x 3)))
(get-unsat-core)
