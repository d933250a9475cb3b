# A BDD counterexample in hybrid time carries the values of an event and of
# a parameter that only the property reads: each guarantee fails on its own
# counterexample (it held there when they had no value, and so did both
# G !e and F e), by SAT and by SMT (-i).
tesk_check_refinement -i trace_bdd_unread.kyv -a bdd
tesk_check_ltlspec_on_trace -l 5 -p "G (e -> o[1])" 1
tesk_check_ltlspec_on_trace -i -l 5 -p "G (e -> o[1])" 1
tesk_check_ltlspec_on_trace -l 5 -p "G !e" 1
tesk_check_ltlspec_on_trace -l 5 -p "F e" 1
tesk_check_ltlspec_on_trace -p "G (p -> y)" 2
tesk_check_ltlspec_on_trace -i -p "G (p -> y)" 2
tesk_check_ltlspec_on_trace -p "G !p" 2
reset
# And so for an array of parameters, by every engine.
tesk_check_refinement -i param_array.kyv -a bdd
tesk_check_ltlspec_on_trace -p "G (pa[1] -> y)" 1
reset
tesk_check_refinement -i param_array.kyv
tesk_check_ltlspec_on_trace -p "G (pa[1] -> y)" 1
reset
# A validation witness of the BDD engine shows the event it needs.
tesk_check_validation_prop -i witness_event.kyv -a bdd
tesk_check_ltlspec_on_trace -l 2 -p "F e" 1
tesk_check_ltlspec_on_trace -l 2 -p "G !e" 1
quit
