# The parametric refinement check over forty nested max and min in
# connections answers at once: its searches of the formulas (for indexes
# that name a parameter, for symbols, for past operators) and its
# substitutions meet each shared node once, where they followed every path
# and never ended. The region is the one explained in the fixture.
set tesk_discrete_time 1
tesk_check_param_refinement -i nested_max_param.kyv -a ic3
quit
