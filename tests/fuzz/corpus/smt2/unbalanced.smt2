(assert (= x
