# Without counterexamples the verdicts are those with them: a possibility
# with a witness holds, an entailment with a counterexample fails, a
# consistent contract is consistent; only the trace numbers are missing.
# Asked again, a verdict comes from its record and must not change.
set counter_examples 0
tesk_check_validation_prop -i no_traces.kyv -a bdd
tesk_check_validation_prop -P poss
tesk_check_validation_prop -P bad
reset
tesk_check_validation_prop -i no_traces.kyv -a bmc
reset
tesk_check_validation_prop -i no_traces.kyv -a ic3
reset
set tesk_discrete_time 0
tesk_check_validation_prop -i no_traces.kyv -a bdd
reset
set tesk_discrete_time 0
tesk_check_validation_prop -i no_traces.kyv -a ic3
tesk_check_validation_prop -P poss
tesk_check_validation_prop -P bad
reset
set tesk_discrete_time 0
tesk_check_validation_prop -i no_traces.kyv
reset
set tesk_discrete_time 0
tesk_check_validation_prop -i no_traces.kyv -a bmc
quit
