; Satisfiable windows whose models close in on an irrational point, each
; value a sliver beyond its enclosure. pi·exp x > 18.72 holds for x above
; ln(18.72/pi) = 1.7849: with pi at the upper end of a coarse enclosure
; (3.1832) the model held x below that, where the true values fail, and
; pi's value never left its enclosure to be refined. sin x > 0.91 holds
; for x above 1.1442: only the exact tangent at the model's point cut the
; model, and its partial sums carried the point's denominator to every
; power into the next model, past the size limit of points.
(set-logic QF_NRAT)
(declare-fun x () Real)
(push 1)
(assert (< 1.68 x 1.83))
(assert (> (* pi (exp x)) 18.72))
(check-sat)
(pop 1)
(push 1)
(assert (< 0.88 x 1.25))
(assert (> (sin x) 0.91))
(check-sat)
(pop 1)
