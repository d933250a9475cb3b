# An integer parameter read beside an input that changes: the default
# engine finds the inconsistent assumption inconsistent, the BDD engine
# refuses it (each step's predicates are made consistent alone, so the
# parameter could take another value at each step: it called the
# assumption consistent). Predicates over the parameter alone it checks.
set on_failure_script_quits 1
tesk_check_validation_prop -i parameter_beside_input.kyv
reset
tesk_check_validation_prop -i parameter_alone.kyv -a bdd
reset
tesk_check_validation_prop -i parameter_beside_input.kyv -a bdd
quit
