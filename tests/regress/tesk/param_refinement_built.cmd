set on_failure_script_quits 1
# The model compiled by an earlier command has its stutter ports declared
# already: the parametric check takes it as it is.
go_tesk -i param_built_async.kyv
tesk_check_param_refinement
tesk_check_param_refinement -C c
quit
