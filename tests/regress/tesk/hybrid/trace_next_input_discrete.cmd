# trace_next_input in discrete time, where the monitor of next() over the
# input x refused the counterexample alike.
tesk_check_refinement -i once.kyv
tesk_check_ltlspec_on_trace -p "F (x & next(!x))" 1
tesk_check_ltlspec_on_trace -i -p "F (x & next(!x))" 1
tesk_check_ltlspec_on_trace -p "G (x -> next(x))" 1
tesk_check_ltlspec_on_trace -i -p "G (x -> next(x))" 1
quit
