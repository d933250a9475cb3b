# The directions of a composite the system does not use are still
# checked when its subcomponent array has no size yet.
set on_failure_script_quits 1
tesk_check_param_refinement -i unreached_array_bad.kyv
echo not reached
quit
