; Edge cases of the bit-vector rules, one per assertion: each is checked
; against its simplified form, and the whole script against its
; preprocessed form.
(declare-fun x () (_ BitVec 8))
(declare-fun y () (_ BitVec 8))
(declare-fun o1 () (_ BitVec 8))
(declare-fun o2 () (_ BitVec 8))
(declare-fun o3 () (_ BitVec 8))
(declare-fun o4 () (_ BitVec 8))
(declare-fun o5 () (_ BitVec 8))
(declare-fun o6 () (_ BitVec 8))
(declare-fun o7 () (_ BitVec 8))
(declare-fun o8 () (_ BitVec 8))
(declare-fun h () (_ BitVec 4))
(declare-fun l () (_ BitVec 4))
(declare-fun r () (_ BitVec 3))
(declare-fun w () (_ BitVec 1))
(declare-fun s () (_ BitVec 16))
(declare-fun p () Bool)
; Numerals move across an equation modulo 2^8: 250 + x == 3 is x == 9.
(assert (or p (= (bvadd #xfa x) #x03)))
; Division by a power of two, and by zero under the hardware semantics.
(assert (= o1 (bvudiv x #x80)))
(assert (or (= o2 (bvudiv x #x00)) (= o2 (bvurem x #x00))))
(assert (or (= o3 (bvsdiv #xfb #x00)) (= o3 (bvsrem #xfb #x00)) (= o3 (bvsdiv #xf9 #x02))))
; An or with a concatenation: the numeral's high bits reach the high part.
(assert (or (= o4 (bvor #x53 (concat h #x4))) (= o4 (bvor #x03 (concat h #x4)))))
; Rotations add up modulo the width, also past it.
(assert (= r ((_ rotate_left 2) ((_ rotate_left 7) r))))
(assert (= h ((_ rotate_right 3) ((_ rotate_left 9) h))))
; Two chained differences: x - y == y - o.
(assert (or p (= (bvadd x (bvneg y)) (bvadd y (bvneg o8)))))
; Extraction through concatenations, extensions and shifts.
(assert (= l ((_ extract 5 2) (concat h l))))
(assert (= s ((_ zero_extend 8) ((_ extract 7 0) ((_ sign_extend 8) x)))))
(assert (or p (= ((_ extract 7 7) (bvlshr x #x01)) #b1)))
(assert (= s ((_ sign_extend 4) (concat #x0 (concat h l)))))
; Shifts by amounts at or above the width, and shifts of shifts.
(assert (or (= o5 (bvshl x #x08)) (= o5 (bvlshr x #xff)) (= o5 (bvashr x #x09))))
(assert (= o6 (bvashr (bvashr x #x05) #x05)))
(assert (= o7 (bvlshr (bvand x y) #x03)))
; Extensions equal to 0 or all ones, by 0 bits too.
(assert (or p (= ((_ zero_extend 0) x) #xff) (= ((_ zero_extend 4) h) #xff)))
(assert (or p (= ((_ sign_extend 4) h) #xff) (= #x00 ((_ sign_extend 4) h))))
; Width 1: a term equal to its negation, complements and xor.
(assert (or (= w (bvneg w)) (= (bvnot w) w) (= (bvxor w #b1) #b0)))
(assert (or p (= (bvmul #xff x) #x00) (= (bvadd x (bvmul #xff y)) #x00)))
(check-sat)
