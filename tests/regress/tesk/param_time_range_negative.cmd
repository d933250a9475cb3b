# The range of G [m - 1, 1] starts below 0 at m = 0: refused, as the check
# of that configuration refuses it (see param_time_range.cmd).
tesk_check_param_refinement -i param_time_range_negative.kyv
quit
