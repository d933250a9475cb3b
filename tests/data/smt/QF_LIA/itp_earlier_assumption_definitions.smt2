; The first check assumes an atom over the if-then-else term (ite p x y),
; whose encoding defines the term once, in clauses with B's side. g1 then
; asserts a formula over the same term and makes no definitions of its own:
; its refutation with z = 2 rests on the first check's. That assumption is
; gone, so p is A's alone, and the definitions go with A: in every system
; the interpolant of g1 is z /= 2. With B they lent p to the interpolant.
(set-option :config interpolation=true)
(set-logic QF_LIA)
(declare-fun p () Bool)
(declare-fun x () Int)
(declare-fun y () Int)
(declare-fun z () Int)
(check-sat-assuming ((= (ite p x y) z)))
(assert (! (and (= x 1) (= y 1) (= (ite p x y) z)) :interpolation-group g1))
(assert (! (= z 2) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=1)
(get-interpolant (g1))
(set-option :config dpll.interpolation_mode=2)
(get-interpolant (g1))
