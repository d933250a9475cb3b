(set-logic QF_UF)
(declare-fun p () Bool)
(get-option :produce-models)
(check-sat)
