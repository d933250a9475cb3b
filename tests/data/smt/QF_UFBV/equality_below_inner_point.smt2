; Inside the first point, f x3 meets f x2 (the top-level x3 = x2 made the
; assertion's x3 an x2). EUF tells the bit-vector solver once that the two
; are equal, again as it reopens the point's level after the second push;
; the search takes that equality only on the second point's level. It must
; hold again when the second point is popped, or f x3 and f x2 part.
(set-logic QF_UFBV)
(declare-fun x1 () (_ BitVec 4))
(declare-fun x2 () (_ BitVec 4))
(declare-fun x3 () (_ BitVec 4))
(declare-fun f ((_ BitVec 4)) (_ BitVec 4))
(assert (= x3 x2))
(check-sat-assuming ((= x3 x1)))
(push 1)
(assert (bvult (f x3) #x2))
(check-sat-assuming ((= (f x3) x1)))
(push 1)
(check-sat)
(pop 1)
(check-sat-assuming ((bvuge (f x3) #x2)))
(check-sat-assuming ((bvuge x3 #x1)))
