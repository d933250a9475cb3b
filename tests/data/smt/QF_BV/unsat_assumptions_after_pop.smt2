; The unsat assumptions asked for after a pop: the assertions reach the
; engine at the check, so b's variable was made inside the point and went
; with it; its assumption was printed as a term that no longer exists (a
; lone parenthesis), and then left out, which read as "the assertions
; alone are unsatisfiable". The pop changed the assertions the answer was
; about, so the query is refused.
(set-logic QF_BV)
(declare-fun x3 () (_ BitVec 4))
(declare-fun b () Bool)
(assert (= #x9 x3))
(assert (=> b (= x3 #x0)))
(push 1)
(check-sat-assuming (b (= #xa x3)))
(get-unsat-assumptions)
(pop 1)
(get-unsat-assumptions)
