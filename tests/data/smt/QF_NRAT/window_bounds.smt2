; Windows refuted by a secant across them: e^4.5 = 90.017, so exp x > 90.1
; fails on (4.1, 4.5); on [-230/117, -35/18], 16029·s + 28325·sin s stays
; below -57538. A secant out to a default end far past the window (4.5² =
; 20.25) cut only next to the model's point, and the model crept towards
; the bound until the round limit. Far below 0 (e^-8.022 = 3.282e-4,
; e^-185.13 = 3.987e-81, e^-182.07 = 8.447e-80, e^-280.45 = 1.6e-122) the
; sat windows gave lemmas that carried the enclosures' long partial sums,
; and the next model passed the size limit of its points.
(set-logic QF_NRAT)
(declare-fun x () Real)
(declare-fun s () Real)
(push 1)
(assert (< 4.1 x 4.5))
(assert (> (exp x) 90.1))
(check-sat)
(pop 1)
(push 1)
(assert (<= (/ (- 230) 117) s))
(assert (<= s (/ (- 35) 18)))
(assert (>= (+ (* 16029 s) (* 28325 (sin s))) (/ (- 111945) 2)))
(check-sat)
(pop 1)
(push 1)
(assert (< (- 10.1) x (- 7.5)))
(assert (< (exp x) 0.00032820))
(check-sat)
(pop 1)
(push 1)
(assert (< (- 185.6) x (- 184.8)))
(assert (> (exp x) 0.0000000000000000000000000000000000000000000000000000000000000000000000000000000039874))
(check-sat)
(pop 1)
(push 1)
(assert (< (- 182.3) x (- 182.0)))
(assert (< (exp x) 0.000000000000000000000000000000000000000000000000000000000000000000000000000000084468))
(check-sat)
(pop 1)
(push 1)
(assert (< (- 282.8) x (- 280.0)))
(assert (> (exp x) 0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000016))
(check-sat)
(pop 1)
