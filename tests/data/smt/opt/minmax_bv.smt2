; In priority order, under x + y = 10 (no overflow) over 8 bits: the least
; upper bound of x and y minimized, then their greatest lower bound
; maximized: 5 and 5; after minimizing x first: x = 0, so the bounds are 10
; and 0.
(set-logic QF_BV)
(declare-fun x () (_ BitVec 8))
(declare-fun y () (_ BitVec 8))
(assert (= (bvadd x y) #x0a))
(assert (bvule x #x0a))
(push)
(minmax x y :id hi)
(maxmin x y :id lo)
(check-sat)
(get-objectives)
(pop)
(minimize x)
(minmax x y)
(maxmin x y)
(check-sat)
(get-objectives)
(get-value (x y))
