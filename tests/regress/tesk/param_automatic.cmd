set on_failure_script_quits 1
tesk_instantiate_automatically_arch -i param_chain.kyv
reset
tesk_check_refinement -i instantiated_0.kyv
reset
tesk_check_refinement -i instantiated_1.kyv
reset
tesk_check_refinement -i instantiated_2.kyv
reset
tesk_instantiate_automatically_arch -i param_cells.kyv -p "t.m = 2"
reset
tesk_check_syntax -i instantiated_15.kyv
reset
tesk_check_syntax -i instantiated_16.kyv
quit
