; Unsat cores of the lemma-lifting mode, which takes them from a Boolean
; core extractor over the formulas' clauses and the theory lemmas kept:
; the driver installs one, so every core is found. A core leaves out the
; formulas the refutation did not need, follows the pops, and rests on the
; assumptions of a check-sat-assuming without naming them.
(set-option :produce-unsat-cores true)
(set-logic QF_LIA)
(declare-fun x () Int)
(declare-fun y () Int)
(assert (! (> x 0) :named a))
(assert (! (> y 7) :named c))
(push)
(assert (! (< x 0) :named b))
(check-sat)
(get-unsat-core)
(pop)
(check-sat)
(check-sat-assuming ((< (+ x y) 5)))
(get-unsat-core)
(check-sat-assuming ((< x 1)))
(get-unsat-core)
(push)
(assert (! (< (* 2 y) 15) :named d))
(check-sat)
(get-unsat-core)
(pop)
