# Time bounds valued by a parameter. The delay's output follows its input
# one step later, so "x -> F [0, m - 1] y" holds exactly when m >= 2: the
# first check is decided with the region m = 2, and the configuration
# m = 2 is written with the bound folded to F [0, 1], which the discrete
# type check takes (it refused the written 2 - 1) and which holds. The
# check of a configuration refuses a range that is empty ([0, -1] at
# m = 0) or starts below 0 ([-1, 1] at m = 0), so the parametric check
# refuses them too instead of deciding a configuration that has no model.
tesk_check_param_refinement -i param_time_range.kyv
reset
tesk_instantiate_parametric_arch -i param_time_range.kyv -p "m = 2" -o param_time_range_two.kyv
reset
tesk_check_refinement -i param_time_range_two.kyv
reset
tesk_check_param_refinement -i param_time_range_empty.kyv
quit
