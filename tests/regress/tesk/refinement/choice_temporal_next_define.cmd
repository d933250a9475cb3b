# Defines that choose by a temporal formula, or are one, read under next
# and in a sum, in each engine of discrete time: the verdicts of the
# comments in the model.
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
