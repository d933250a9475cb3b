; Inside the point congruence gives the arithmetic f(y) = f(z) as a
; constraint above the point's atom, and the integer solver refutes
; 2 x1 - f(y) - f(z) = 1 with it by equality substitution, a proof that names
; constraints by id alone. The lemma outlives the pop, which retracts the
; equality constraint, and its id goes to the g1 atom x2 - x1 <= 3 told
; after the pop. Read through that id, the lemma's proof gave the
; interpolant true, which B contradicts no more than A does; the check is
; repeated instead, and gives p => y != z.
(set-option :config interpolation=true)
(set-logic QF_UFLIA)
(declare-fun p () Bool)
(declare-fun f (Int) Int)
(declare-fun y () Int)
(declare-fun z () Int)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(assert (! (=> p (= (- (* 2 x1) (+ (f y) (f z))) 1)) :interpolation-group g1))
(assert (! (= y z) :interpolation-group g2))
(push 1)
(assert (! (> (- x1 x2) (- 5)) :interpolation-group g1))
(assert (! p :interpolation-group g1))
(check-sat)
(pop 1)
(assert (! (> (- x1 x2) (- 7)) :interpolation-group g2))
(assert (! (<= (- x2 x1) 3) :interpolation-group g1))
(assert (! p :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
