(declare-fun x () Int)
(assert (= (pow x 2000000000) (pow 1000000007 4096)))
