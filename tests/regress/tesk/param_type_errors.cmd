# The parametric refinement check refuses the model at its type errors, as
# the plain check does, before any engine runs: it compiles the model only
# partially, which typed no contract, and the SMT bounded search went on
# over the ill-typed formula into an internal error.
set on_failure_script_quits 1
tesk_check_param_refinement -i type_errors.kyv -a bmc
echo not reached
quit
