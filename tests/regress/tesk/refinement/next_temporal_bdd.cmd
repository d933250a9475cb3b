# In discrete time the BDD and the SMT IC3 engines take next over a temporal
# formula and agree; the bounded engine agrees where it can answer.
set counter_examples 0
tesk_check_validation_prop -i next_temporal_bdd.kyv -a bdd
reset
set counter_examples 0
set bmc_length 10
tesk_check_validation_prop -i next_temporal_bdd.kyv -a bmc
reset
set counter_examples 0
tesk_check_validation_prop -i next_temporal_bdd.kyv -a ic3
quit
