set counter_examples 0
tesk_check_refinement -i event_case.kyv
reset
tesk_check_refinement -i event_case.kyv -a bmc
quit
