; Soft a (2) and b (3) that cannot both hold: the least violated weight is
; 2, by maximum resolution over unsat cores; a weight that is no numeral is
; refused at its line. (No set-logic: linear logics switch the non-linear
; solver off, and the arithmetic searches need it.)
(set-option :produce-unsat-cores true)
(declare-fun a () Bool)
(declare-fun b () Bool)
(declare-fun c () Bool)
(declare-fun k () Int)
(assert (or (not a) (not b)))
(assert-soft a :weight 2 :id goal)
(assert-soft b :weight 3 :id goal)
(assert-soft c :id other)
(minimize goal)
(check-sat)
(get-objectives)
(get-value (a b))
(assert-soft c :weight k :id goal)
