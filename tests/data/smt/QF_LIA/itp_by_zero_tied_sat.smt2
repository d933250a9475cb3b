; Quotients by zero of different interpolation groups tied without EUF, in
; a satisfiable script: there is no refutation, so get-interpolant reports
; what it reports after any sat answer, not the refusal of tied groups.
(set-logic QF_LIA)
(set-option :config interpolation=true)
(declare-fun x () Int)
(declare-fun y () Int)
(declare-fun z () Int)
(assert (! (and (<= x z) (<= z x) (= (div x 0) 3)) :interpolation-group a))
(assert (! (and (<= y z) (<= z y) (= (div y 0) 3)) :interpolation-group b))
(check-sat)
(get-interpolant (a))
