; b's assertions alone are refuted by the write at i read at j; a's
; constant array joins the class of the array b reads. A lemma that reads
; the constant array's element at b's index mixes the two groups, and so
; does one whose path goes through the class's representative: the
; refutation must keep to the lemmas local to b (--check-itp checks both
; halves of the interpolant).
(set-option :config interpolation=true)
(set-logic QF_ALIA)
(declare-fun a () (Array Int Int))
(declare-fun x () Int)
(declare-fun y () Int)
(declare-fun i () Int)
(declare-fun j () Int)
(assert (! (= a ((as const (Array Int Int)) x)) :interpolation-group g1))
(assert (! (and (not (= (select (store a i y) j) y)) (not (= i j)) (= (select a j) y)) :interpolation-group g2))
(check-sat)
(get-interpolant (g1))
