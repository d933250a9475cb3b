# Every engine of hybrid time: "rising", "also_rising" and "either_too"
# hold, "grown" does not.
set counter_examples 0
tesk_check_refinement -i der_connective.kyv
reset
tesk_check_refinement -i der_connective.kyv -a ic3
reset
tesk_check_refinement -i der_connective.kyv -a bmc
quit
