; Lemma-lifting cores under shallow incrementality. The conjunction in the
; popped assertion gets its definitions in the engine once, inside the
; point; the core store forgets them with the pop, and the later assertion
; over the same conjunction must give them again, or the core extractor
; finds its clauses satisfiable.
(set-option :produce-unsat-cores true)
(set-logic QF_UF)
(declare-fun p () Bool)
(declare-fun q () Bool)
(declare-fun r () Bool)
(declare-fun s () Bool)
(push 1)
(assert (! (or p (and q r)) :named inner))
(check-sat)
(pop 1)
(assert (! (or s (and q r)) :named outer))
(assert (! (not s) :named not_s))
(assert (! (not q) :named not_q))
(check-sat)
(get-unsat-core)
