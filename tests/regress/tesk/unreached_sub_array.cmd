# A component type the system does not use has its subcomponent array of
# constant size and its guarded subcomponent declared as a used one has:
# the model is checked, also as an instantiation command keeps it and as it
# writes it, and a fault in that type is refused as in a used one.
go_tesk -i unreached_sub_array.kyv
tesk_check_refinement
reset
tesk_instantiate_parametric_arch -i unreached_sub_array.kyv -p "" -o instance.kyv
tesk_check_refinement
reset
go_tesk -i instance.kyv
tesk_check_refinement
reset
set on_failure_script_quits 1
go_tesk -i unreached_sub_array_bad.kyv
echo not reached
quit
