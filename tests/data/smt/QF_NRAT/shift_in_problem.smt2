; Unsat (sine stays above 0.65 on (7, 8)), but the problem names the
; solver's own function for the reduction of a sine's argument: the lemmas
; that define it need not hold of the problem's function, so the proof
; check refuses a refutation through them.
(set-logic QF_NRAT)
(declare-fun x () Real)
(declare-fun |.{sin.shift}| (Real) Real)
(assert (= (|.{sin.shift}| x) 5.0))
(assert (< 7.0 x 8.0))
(assert (< (sin x) 0.5))
(check-sat)
