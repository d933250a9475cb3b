; Arithmetic objectives under box priority, each optimized alone over linear
; assertions: attained, unbounded, and a strict supremum.
(declare-fun x () Int)
(declare-fun y () Real)
(declare-fun z () Int)
(assert (<= x 3))
(assert (or (< y 2) (< y (- 5))))
(assert (<= 0 z))
(maximize x)
(maximize y)
(minimize y)
(maximize z)
(check-sat)
(get-objectives)
