; The atom e1 <= g of the lemma that splits the disequality, assumed false
; by the second check, makes e1 and g terms of the user's arithmetic: their
; model values are the arithmetic solver's.
(set-logic QF_UFLRA)
(declare-fun e1 () Real)
(declare-fun g () Real)
(assert (distinct g e1))
(check-sat)
(check-sat-assuming ((not (<= e1 g))))
