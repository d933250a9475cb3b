(declare-fun f () Bool)
(assert (= f (fp.isNaN ((_ to_fp 0 11) RNE 1.5))))
