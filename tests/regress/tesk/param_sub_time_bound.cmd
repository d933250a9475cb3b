# A parameter of a subcomponent in the bound of its contract, given by a
# connection only where the instance exists. Each delay of the chain
# answers within its k = m steps, so the chain within n * m: "pass" holds
# for every n and m and "tight" (n * m - 1) for none. The guarded delay
# exists for n = 2 only, where "x -> F [0, 1] y" fails exactly for m = 2;
# for n = 1, y is x. With b false the guarded array r gives way to a single
# delay w, and "pass" holds again for every value. The candidates without
# the element r[1] or without e left the bound naming the parameter
# itself, and the check stopped.
set bmc_length 20
tesk_check_param_refinement -i param_sub_time_bound.kyv
reset
tesk_check_param_refinement -i param_sub_time_bound_guarded.kyv
reset
tesk_check_param_refinement -i param_sub_time_bound_array.kyv
quit
