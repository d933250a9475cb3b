# "split", "seven", "two", "also_two" and "negated" hold, "five" does not, in every
# engine of hybrid time.
set counter_examples 0
tesk_check_refinement -i der_scale.kyv
reset
tesk_check_refinement -i der_scale.kyv -a ic3
reset
tesk_check_refinement -i der_scale.kyv -a bmc
quit
