# Every engine of hybrid time: "rising", "also_rising", "either_too" and
# "either_again" hold, "grown" does not.
set counter_examples 0
tesk_check_refinement -i der_connective.kyv
reset
tesk_check_refinement -i der_connective.kyv -a ic3
reset
tesk_check_refinement -i der_connective.kyv -a bmc
quit
