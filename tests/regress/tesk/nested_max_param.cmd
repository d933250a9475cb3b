# The parametric refinement check over forty nested max and min in
# connections answers at once: its search of the connections for indexes
# that name a parameter meets each shared node once, where it followed
# every path and never ended. The component has no parameter, so every
# obligation keeps its verdict explained in the fixture.
set tesk_discrete_time 1
tesk_check_param_refinement -i nested_max_refinement.kyv -a bdd
quit
