# A parameter in the bound of a temporal operator. The output of the chain
# of n delays follows its input n steps later, so "x -> F [0, m] y" holds
# exactly when n <= m (fails for n = 2, m = 1 only), and "x -> F [m, m] y"
# with the output equal to the input n steps before exactly when n = m
# (fails for m = 3 only). A bound read as no bound at all made the first
# one OK; the second one never ended. A bound that names an input port is
# refused, as the check of an instance refuses it in discrete time, not
# read as no bound.
tesk_check_param_refinement -i param_time_bound.kyv
reset
tesk_check_param_refinement -i param_time_bound_exact.kyv
reset
tesk_check_param_refinement -i param_time_bound_port.kyv
quit
