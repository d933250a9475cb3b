(declare-fun b () (_ BitVec 4294967296))
