set counter_examples 0
tesk_check_refinement -i der_define.kyv
reset
set counter_examples 0
tesk_check_refinement -i der_define.kyv -a bmc
reset
set counter_examples 0
tesk_check_refinement -i der_define.kyv -a ic3
quit
