; Inside the first point, f x3 meets f x2 (the top-level x3 = x2 made the
; assertion's x3 an x2): EUF tells the arithmetic solver once that the two
; are equal, and re-tells it as it reopens the point's level after the
; second push. That equality must stay with the first point when the
; second one is popped, or f x3 and f x2 part in the arithmetic.
(set-logic QF_UFLRA)
(declare-fun x1 () Real)
(declare-fun x2 () Real)
(declare-fun x3 () Real)
(declare-fun f (Real) Real)
(assert (= x3 x2))
(check-sat-assuming ((= x3 x1)))
(push 1)
(assert (< (f x3) 2.0))
(check-sat-assuming ((= (f x3) x1)))
(push 1)
(check-sat)
(pop 1)
(check-sat-assuming ((>= (f x3) 2.0)))
(check-sat-assuming ((>= x3 1.0)))
