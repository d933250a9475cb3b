# Debugging the failed entailment judges its assertion on the counterexample:
# the bit graph, given the time of each step of the trace, must take each
# shared node once at each time, and the debugging end at once.
set counter_examples 1
tesk_check_validation_prop -i bmc_shared_bits.kyv -a bmc -P below
tesk_debug_property
quit
