; Cuts from proofs under interpolation: the cut of this conflict would be
; an atom over variables of both groups, which no interpolant can name;
; the defining constraint's lemma is taken instead. The interpolant says
; s1 is odd.
(set-option :config interpolation=true)
(set-logic QF_LIA)
(declare-fun a1 () Int)
(declare-fun s1 () Int)
(declare-fun s2 () Int)
(declare-fun b1 () Int)
(assert (! (and (<= 5 (+ (* (- 7) s2) (* (- 3) s1))) (<= (+ (* (- 7) s2) (* (- 3) s1)) 5)) :interpolation-group g1))
(assert (! (and (<= (- 10) (+ (* 5 s2) (* (- 2) a1))) (<= (+ (* 5 s2) (* (- 2) a1)) (- 10))) :interpolation-group g1))
(assert (! (and (<= 6 (+ (* 2 b1) (* (- 5) s1))) (<= (+ (* 2 b1) (* (- 5) s1)) 6)) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
