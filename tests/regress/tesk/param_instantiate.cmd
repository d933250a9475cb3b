tesk_instantiate_parametric_arch -i param_chain.kyv -p "n = 2" -o out.kyv
reset
tesk_check_syntax -i out.kyv
tesk_check_refinement
reset
tesk_instantiate_parametric_arch -i param_chain.kyv -p "n = 3" -o out.kyv
reset
tesk_check_refinement -i out.kyv
reset
tesk_get_required_arch_params -i param_chain.kyv -o - -X
reset
tesk_get_required_arch_params -i param_cells.kyv -o - -X
reset
tesk_get_required_arch_params -i param_cells.kyv -o -
reset
tesk_get_required_arch_params -i param_cells_connected.kyv -o - -X
reset
# Instantiated again without a reset: the later model replaces the one
# the state holds.
tesk_instantiate_parametric_arch -i param_chain.kyv -p "n = 2" -o out.kyv
tesk_instantiate_parametric_arch -i param_chain.kyv -p "n = 3" -o out.kyv
quit
