# An interval open to +oo is a timed operator, which discrete time does
# not interpret: the check of every configuration (F [0, +oo] y, F [1, +oo]
# y, F [2, +oo] y) refuses the specification, so the parametric check
# refuses it too instead of deciding each value of m.
tesk_check_param_refinement -i param_time_range_infinite.kyv
quit
