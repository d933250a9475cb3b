set counter_examples 0
tesk_check_refinement -i event_define.kyv
reset
set counter_examples 0
tesk_check_refinement -i event_define.kyv -a bmc
reset
set counter_examples 0
tesk_check_refinement -i event_define.kyv -a ic3
reset
set counter_examples 0
set tesk_discrete_time 0
tesk_check_refinement -i event_define.kyv -a bdd
quit
