# The operands of big_and, big_or and count are typed before any engine
# runs, each refused at its contract's line as an instance refuses it.
set on_failure_script_quits 1
tesk_check_param_refinement -i param_mistyped_iterative.kyv
echo not reached
quit
