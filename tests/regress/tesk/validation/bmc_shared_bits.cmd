# Bounded model checking builds the tableau of that bit graph: it must take
# each shared node once, as the graph it is, and find the violation at once.
set counter_examples 0
set bmc_length 1
tesk_check_validation_prop -i bmc_shared_bits.kyv -a bmc
quit
