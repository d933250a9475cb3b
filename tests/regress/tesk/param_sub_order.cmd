# The check walks the subcomponent types in the order they are declared,
# whatever the addresses of their names.
tesk_check_param_refinement -i param_sub_order.kyv
quit
