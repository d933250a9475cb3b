; An objective of no supported sort stops the script at its line; the
; answers before it stay.
(set-logic QF_BV)
(declare-fun x () (_ BitVec 4))
(declare-fun b () Bool)
(maximize x)
(check-sat)
(get-objectives)
(minimize b)
(check-sat)
