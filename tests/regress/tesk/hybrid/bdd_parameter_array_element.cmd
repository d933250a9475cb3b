# An element of an integer parameter array read beside an input that
# changes: the default engine finds the inconsistent assumption
# inconsistent, the BDD engine refuses it as it refuses a scalar parameter
# there (it called the assumption consistent: the element had no leaf but
# the array's name, so the predicate looked as if it read no parameter).
# Predicates over the elements alone it checks.
set on_failure_script_quits 1
tesk_check_validation_prop -i parameter_array_beside_input.kyv
reset
tesk_check_validation_prop -i parameter_array_alone.kyv -a bdd
reset
tesk_check_validation_prop -i parameter_array_beside_input.kyv -a bdd
quit
