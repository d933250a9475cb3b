# In discrete time the BDD engine takes next over a temporal formula; the
# bounded engine agrees where it can answer.
set counter_examples 0
tesk_check_validation_prop -i next_temporal_bdd.kyv -a bdd
reset
set counter_examples 0
set bmc_length 10
tesk_check_validation_prop -i next_temporal_bdd.kyv -a bmc
quit
