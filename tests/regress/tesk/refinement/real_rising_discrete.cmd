# A real output that starts at 0 and grows by 1.0 at every step, in
# discrete time. Witnesses of a failure and runs of a contract are
# searched as runs that end in a loop: the rising run has none, so IC3 and
# bmc answer BOUND OK and the consistency check finds the rising contract
# unsatisfiable up to the bound, as for an integer counter. The wrapping
# run loops through four states: its refinement is NOT OK under both
# engines and its contract is consistent.
set counter_examples 0
set bmc_length 10
tesk_check_refinement -i real_rising_discrete.kyv -a ic3
reset
set counter_examples 0
set bmc_length 10
tesk_check_refinement -i real_rising_discrete.kyv -a bmc
reset
set counter_examples 0
set bmc_length 10
tesk_check_consistency -i real_rising_discrete.kyv
quit
