# Every engine of hybrid time: "choice", "also_choice", "rises_or_same" and
# "word_choice" hold, "loose_choice" does not.
set counter_examples 0
tesk_check_refinement -i der_truth.kyv
reset
tesk_check_refinement -i der_truth.kyv -a ic3
reset
tesk_check_refinement -i der_truth.kyv -a bmc
quit
