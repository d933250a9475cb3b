# In hybrid time the X of a define's choice holds in discrete steps only:
# held and summed are NOT OK, the others keep their discrete-time verdicts.
set counter_examples 0
tesk_check_refinement -i choice_temporal_next_define.kyv -a bdd
reset
set counter_examples 0
set bmc_length 10
tesk_check_refinement -i choice_temporal_next_define.kyv -a bmc
reset
set counter_examples 0
tesk_check_refinement -i choice_temporal_next_define.kyv -a ic3
quit
