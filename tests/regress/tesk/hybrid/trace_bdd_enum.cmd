# A BDD counterexample of a hybrid check has no Boolean encoding of its
# own: formulas over enumerations and ranges on it were refused as of
# another language. Its lasso keeps m off hi and reaches n = 2, by SAT and
# by SMT (-i).
tesk_check_refinement -i stage_enum.kyv -a bdd
tesk_check_ltlspec_on_trace -p "G m != hi" 1
tesk_check_ltlspec_on_trace -p "G n < 2" 1
tesk_check_ltlspec_on_trace -i -p "F s.o = 0" 1
tesk_check_ltlspec_on_trace -i -p "F n = 2" 1
quit
