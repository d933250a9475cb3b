; With only the restricted Boolean model, get-value answers the atoms the
; search assigned and gives every other term back as it is: x has no value,
; and (> x 2), which the search saw as the negation of (<= x 2), is not an
; atom of its own.
(set-logic QF_LIA)
(declare-fun x () Int)
(declare-fun p () Bool)
(declare-fun q () Bool)
(assert (or p (> x 2)))
(assert (not q))
(assert (=> p (< x 0)))
(check-sat)
(get-value (p q (<= x 2) (> x 2) x))
