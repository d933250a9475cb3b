# x holds at the first step only, so F (x & next(!x)) holds on the
# counterexample and G (x -> next(x)) does not, by SAT and by SMT (-i).
# next() over the input x is read through a monitor variable, which at the
# loopback remembered the step into the loop and at the end the loop's last
# step: the trace was said not to come back to its values at its loopback.
tesk_check_refinement -i once.kyv
tesk_check_ltlspec_on_trace -p "F (x & next(!x))" 1
tesk_check_ltlspec_on_trace -i -p "F (x & next(!x))" 1
tesk_check_ltlspec_on_trace -p "G (x -> next(x))" 1
tesk_check_ltlspec_on_trace -i -p "G (x -> next(x))" 1
quit
