; Interpolation turned on after the logic chose to run without EUF: the
; quotients by zero are tied by lemmas in the group of the later one. Ties
; within one group leave the groups' symbols as they are; a tie between
; groups would give one the other's symbols, so no interpolant is given.
(set-logic QF_LIA)
(set-option :config interpolation=true)
(declare-fun x () Int)
(declare-fun y () Int)
(declare-fun z () Int)
(push 1)
(assert (! (and (<= x z) (<= z x) (= (div x 0) 3) (= (div z 0) 4)) :interpolation-group a))
(assert (! (= y z) :interpolation-group b))
(check-sat)
(get-interpolant (a))
(pop 1)
(assert (! (and (<= x z) (<= z x) (= (div x 0) 3)) :interpolation-group a))
(assert (! (and (<= y z) (<= z y) (= (div y 0) 4)) :interpolation-group b))
(check-sat)
(get-interpolant (a))
