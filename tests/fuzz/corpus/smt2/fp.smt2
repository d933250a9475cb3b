(declare-fun r () (_ FloatingPoint 5 11))
(assert (fp.lt r ((_ to_fp 5 11) RNE 1.5)))
(assert (forall ((i Int)) (=> (> i 0) (exists ((j Int)) (< j i)))))
