# An array of events in hybrid time: every engine checks it (the SMT ones
# stopped on a frame over its elements, "next" of an input), held refines
# and free does not, and free's counterexample shows each element and
# fails free's guarantee.
tesk_check_refinement -i event_array.kyv
tesk_check_ltlspec_on_trace -p "G (ea[1] -> y)" 1
reset
tesk_check_refinement -i event_array.kyv -a bmc
tesk_check_ltlspec_on_trace -p "G (ea[1] -> y)" 1
reset
tesk_check_refinement -i event_array.kyv -a bdd
tesk_check_ltlspec_on_trace -p "G (ea[1] -> y)" 1
quit
