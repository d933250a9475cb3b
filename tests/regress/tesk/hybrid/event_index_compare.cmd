# Every engine of hybrid time reads an array of events at a run-time index
# compared in a relation as false while time passes.
set counter_examples 0
set bmc_length 30
tesk_check_refinement -i event_index_compare.kyv
reset
set counter_examples 0
set bmc_length 30
tesk_check_refinement -i event_index_compare.kyv -a ic3
reset
set counter_examples 0
set bmc_length 30
tesk_check_refinement -i event_index_compare.kyv -a bmc
reset
set counter_examples 0
tesk_check_refinement -i event_index_compare.kyv -a bdd
quit
