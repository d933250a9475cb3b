# Every engine of hybrid time, the BDD engine among them, reads an event
# compared in a relation as false while time passes.
set counter_examples 0
set bmc_length 30
tesk_check_refinement -i event_compare_bdd.kyv -a bdd
tesk_check_validation_prop -a bdd
reset
set counter_examples 0
set bmc_length 30
tesk_check_refinement -i event_compare_bdd.kyv -a bmc
tesk_check_validation_prop -a bmc
reset
set counter_examples 0
set bmc_length 30
tesk_check_refinement -i event_compare_bdd.kyv -a ic3
tesk_check_validation_prop -a ic3
reset
set counter_examples 0
tesk_check_refinement -i event_compare_bdd.kyv
tesk_check_validation_prop
quit
