; A core by lemma lifting under the clause preprocessor. With x0 and x1
; boxed, p_1 and the two equalities leave x2 in {-1, 0}; x1 = x2 rules out
; -1, and at 0 congruence gives f(x0) = f(x1) = 0 against the assumed
; x1 + f(x0) < -6. The preprocessor strengthened the stored theory lemmas
; with the unit x1 /= x2, in place, and the core built over them left that
; assertion out.
(set-option :produce-unsat-cores true)
(set-logic QF_UFLIA)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun f (Int) Int)
(declare-fun p_1 () Bool)
(assert (! (and (<= (- 6) x1) (<= x1 6)) :named box))
(assert (! (= p_1 (= (+ x0 x1 (* (- 2) x2)) 6)) :named sum))
(assert (! (not (= x1 x2)) :named apart))
(assert (! (= (f x1) x2) :named image))
(assert (! (= (+ (* 3 x2) (f x1) (* 2 x0)) 6) :named line))
(check-sat-assuming ((<= (- 6) x0) (<= x0 6) p_1 (< (+ x1 (f x0)) (- 6))))
(get-unsat-core)
