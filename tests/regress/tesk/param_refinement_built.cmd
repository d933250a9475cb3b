set on_failure_script_quits 1
# The model compiled by an earlier command has its stutter ports declared
# already: the parametric check takes it as it is.
go_tesk -i param_built_async.kyv
tesk_check_param_refinement
tesk_check_param_refinement -C c
reset
# The model an instantiation leaves is completed when a plain check takes
# it, after the parametric check has declared its refinement variables.
tesk_instantiate_parametric_arch -i param_chain.kyv -p "n = 2" -o out.kyv
tesk_check_param_refinement -s
tesk_check_refinement -s
quit
