# Parameters that connections give a value that is not a constant are not
# required, wherever the connection sits in the instance tree.
tesk_get_required_arch_params -i param_required_expr.kyv -o -
reset
tesk_get_required_arch_params -i param_required_nested.kyv -o -
reset
tesk_get_required_arch_params -i param_required_nested.kyv -o - -X
reset
tesk_get_required_arch_params -i param_required_element.kyv -o -
reset
tesk_get_required_arch_params -i param_required_element.kyv -o - -X
quit
