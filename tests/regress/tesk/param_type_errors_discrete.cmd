# The same refusal in discrete time, for contracts over the parameter and
# a port array as wide as it, an indexed one too, and for a constraint over
# the subcomponents it makes, each at its own line.
set on_failure_script_quits 1
tesk_check_param_refinement -i param_mistyped_contract.kyv
echo not reached
quit
