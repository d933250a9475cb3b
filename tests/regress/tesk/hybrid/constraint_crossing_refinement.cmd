# "below" is refined, "capped" is not.
set bmc_length 30
set counter_examples 0
tesk_check_refinement -i constraint_crossing_refinement.kyv
quit
