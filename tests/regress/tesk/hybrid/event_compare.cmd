set counter_examples 0
tesk_check_refinement -i event_compare.kyv
reset
set counter_examples 0
tesk_check_refinement -i event_compare.kyv -a bmc
reset
set counter_examples 0
tesk_check_refinement -i event_compare.kyv -a ic3
quit
