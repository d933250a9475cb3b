; The redundancy check of the result compares it with a copy over fresh
; variables; the false divisibility constraints of the comparison left
; strips along which its integer search walked for ever.
(set-logic LIA)
(declare-fun y0 () Int)
(declare-fun y1 () Int)
(assert (exists ((x0 Int) (x1 Int)) (and (<= (+ y1 (* (- 3) x1)) 5) (= (mod (* 3 x1) 2) 1) (>= (+ (* 3 y1) y0) (- 6)) (<= (+ (* 2 y0) (* 3 y1) (* (- 2) x1)) 5))))
