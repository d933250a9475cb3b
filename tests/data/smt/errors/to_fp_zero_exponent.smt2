; An exponent width of 0 is no format.
(declare-fun f () Bool)
(assert (= f (fp.isNaN ((_ to_fp 0 11) RNE 1.5))))
(check-sat)
