# The bound -k bounds the k of IC3's k-liveness. The rising counter's
# failure has no witness that ends in a loop, so no engine finds one: the
# answer is BOUND OK, as bmc's, where IC3 ran without end. The wrapping
# counter's failure loops through eight states: IC3 still refutes it
# beyond the bound, as it did, and bmc finds it from -k 8 on. The
# consistency check meets the same run: the rising counter's contract is
# satisfiable only by it, so within bmc_length it is unsatisfiable up to
# the bound.
set counter_examples 0
tesk_check_refinement -i rising_ic3.kyv -a ic3 -k 5
reset
tesk_check_refinement -i rising_ic3.kyv -k 5
reset
tesk_check_consistency -i rising_ic3.kyv
quit
