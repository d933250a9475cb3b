# Behaviour variables read by the connections of a parametric architecture
# have no direction to check, as in a written one: the instantiation is
# accepted with warnings made errors, and its verdicts are those of the
# parametric check over every admissible size (which warns on the empty
# ranges of the smallest sizes). The run-time index is flattened into a
# chain of cases whose last one has no default, which the encoder reports
# on the error stream.
set counter_examples 0
set tesk_make_warnings_errors
tesk_instantiate_parametric_arch -i behaviour_vars_param.kyv -p "n = 2" -o two.kyv
reset
tesk_check_refinement -i two.kyv
reset
unset tesk_make_warnings_errors
tesk_check_param_refinement -i behaviour_vars_param.kyv
quit
