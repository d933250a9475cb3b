(declare-fun p () Bool)
(assert p)
(check-allsat ())
