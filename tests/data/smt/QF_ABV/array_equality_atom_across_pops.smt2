; Checks under pushed points make atoms (an array equality, reads of a9)
; that the search tells the EUF engine again at the base level, beneath the
; points it then reopens; the pops retract them. Retraction must keep the
; levels and facts it passes on its way: with them lost, a later conflict
; named literals of levels that were gone and conflict analysis read before
; the start of the trail.
(set-logic QF_ABV)
(declare-fun x1 () (_ BitVec 4))
(declare-fun x2 () (_ BitVec 4))
(declare-fun x3 () (_ BitVec 4))
(declare-fun x4 () (_ BitVec 4))
(declare-fun b5 () Bool)
(declare-fun a9 () (Array (_ BitVec 4) (_ BitVec 4)))
(declare-fun a10 () (Array (_ BitVec 4) (_ BitVec 4)))
(check-sat-assuming ((= x1 (_ bv11 4))))
(push 1)
(assert (= (_ bv14 4) (ite (= x2 x4) (bvand x3 (_ bv11 4)) x2)))
(push 1)
(check-sat-assuming ((= x1 (bvlshr x3 (ite (= a10 a9) x3 x2))) (= (ite (distinct x4 (select a9 x1) (_ bv15 4)) x2 x1) x2)))
(pop 1)
(check-sat-assuming ((= (_ bv10 4) x4)))
(push 1)
(check-sat-assuming (b5 (= x4 x3) (= x4 x2)))
(push 1)
(assert (= x2 (_ bv2 4)))
(check-sat)
