# Refinement over forty nested max and min in connections, in discrete
# time, answers at once: the search of a connection's formula for time-flow
# operators meets each shared node once, where it followed every path
# (twenty-eight deep took 2 s optimised, each level doubling it). The
# verdicts are explained in the fixture.
set counter_examples 0
set tesk_discrete_time 1
tesk_check_refinement -i nested_max_refinement.kyv -a bdd
reset
set counter_examples 0
set tesk_discrete_time 1
tesk_check_refinement -i nested_max_refinement.kyv -a ic3
reset
set counter_examples 0
set tesk_discrete_time 1
set bmc_length 5
tesk_check_refinement -i nested_max_refinement.kyv -a bmc
quit
