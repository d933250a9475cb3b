# The validation properties of an instance get the parameters' values and
# their iterative operators expanded, as contracts do: they named n and i,
# which the instance does not have, and the validation check refused the
# instance as it did the written one. The verdicts are those of the
# formulas written out by hand: e1 OK, e2 OK for n = 1 only, p1 NOT OK.
# The same for a constraint with a big_and (the instance did not type-check):
# e OK, f OK for n = 1 only.
set on_failure_script_quits 1
set counter_examples 0
tesk_instantiate_parametric_arch -i param_validation_values.kyv -p "n = 1" -o validation_1.kyv
tesk_check_validation_prop
reset
tesk_instantiate_parametric_arch -i param_validation_values.kyv -p "n = 2" -o validation_2.kyv
reset
tesk_check_validation_prop -i validation_2.kyv
reset
tesk_instantiate_parametric_arch -i param_constraint_iterative.kyv -p "n = 1" -o constraint_1.kyv
tesk_check_validation_prop
reset
tesk_instantiate_parametric_arch -i param_constraint_iterative.kyv -p "n = 2" -o constraint_2.kyv
reset
tesk_check_validation_prop -i constraint_2.kyv
quit
