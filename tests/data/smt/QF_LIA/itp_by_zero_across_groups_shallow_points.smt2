; The script of itp_by_zero_across_groups.smt2 under shallow
; incrementality. The equality of x and y made in the first point stays in
; the engine and is decided false in the second. Split, it would bring
; x <= y, over both sides, into the refutation, which no interpolation
; system splits; it is not split while the model keeps x and y apart (x = z
; = y + 1), and the interpolants name the remainder of z.
; Quotients by zero whose dividends are equal through the arithmetic, in
; different interpolation groups: x is local to a, y to b, and both equal
; the shared z. The interpolants name the quotient of z.
(set-option :config interpolation=true)
(set-logic QF_LIA)
(declare-fun x () Int)
(declare-fun y () Int)
(declare-fun z () Int)
(push 1)
(assert (! (and (<= x z) (<= z x) (= (div x 0) 3)) :interpolation-group a))
(assert (! (and (<= y z) (<= z y) (= (div y 0) 4)) :interpolation-group b))
(check-sat)
(get-interpolant (a))
(get-interpolant (b))
(pop 1)
(push 1)
; remainders, one in an unannotated assertion, which belongs to a
(assert (! (<= x z) :interpolation-group a))
(assert (and (<= z x) (= (mod x 0) 2)))
(assert (! (and (<= (+ y 1) z) (<= z (+ y 1)) (= (mod (+ y 1) 0) 5)) :interpolation-group b))
(check-sat)
(get-interpolant (a))
(get-interpolant (b))
(pop 1)
