; The disequality makes the integer solver split it by a lemma whose atom,
; e1 <= g, the second assertion then holds: e1 and g become terms of the
; user's arithmetic only then, and the model must take their values from
; the arithmetic solver, not invent them for two distinct classes.
(set-logic QF_UFLIA)
(declare-fun e1 () Int)
(declare-fun g () Int)
(assert (distinct g e1))
(check-sat)
(assert (< g e1))
(check-sat)
