# Without counterexamples the verdicts are those with them: a possibility
# with a witness holds, an entailment with a counterexample fails, a
# consistent contract is consistent; only the trace numbers are missing.
set counter_examples 0
tesk_check_validation_prop -i no_traces.kyv -a bdd
reset
tesk_check_validation_prop -i no_traces.kyv -a bmc
reset
tesk_check_validation_prop -i no_traces.kyv -a ic3
reset
set tesk_discrete_time 0
tesk_check_validation_prop -i no_traces.kyv -a bdd
quit
