# The parametric check of a fresh session answers as the complete
# compilation does for a composite the system does not use: its
# subcomponent ports have their directions, also those of subcomponent
# arrays and guarded subcomponents that only parameter values size or
# decide, even when no value is admissible; and a cycle among such
# components is refused instead of being declared without end.
tesk_check_param_refinement -i unreached_pair.kyv
reset
tesk_check_param_refinement -i unreached_nested.kyv
reset
tesk_check_param_refinement -i unreached_array.kyv
reset
tesk_check_param_refinement -i unreached_array_empty.kyv
reset
set on_failure_script_quits 1
tesk_check_param_refinement -i unreached_cycle.kyv
echo not reached
quit
