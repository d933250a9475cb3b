; The problem gives the solver's own function for the reduction of a
; sine's argument a value outside [-pi, pi): the lemmas that define it do
; not hold of the problem's function, and the proof check says so.
(set-logic QF_NRAT)
(declare-fun x () Real)
(declare-fun |.{sin.shift}| (Real) Real)
(assert (= (|.{sin.shift}| x) 5.0))
(assert (< 7.0 x 8.0))
(assert (< (sin x) 0.5))
(check-sat)
