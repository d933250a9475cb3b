# Refinement and consistency checks over a chain of forty defines, each
# reaching the previous one twice through a case or an if-then-else with a
# default, answer at once with every engine, in hybrid, discrete and timed
# time: the flat node of such a choice is shared like any other, where it
# was built once per path (at sixteen defines discrete IC3 took 0.6 s and
# hybrid IC3 4.6 s, doubling with each define). The verdicts are known by
# construction (see the fixture): "holds" is valid, "fails" is not, and the
# two guarantees are consistent; the bounded engine finds no refutation of
# "holds" within its bound.
set counter_examples 0
set bmc_length 5
tesk_check_refinement -i define_case_chain.kyv -a ic3
tesk_check_validation_prop -a ic3
reset
set counter_examples 0
set bmc_length 5
tesk_check_refinement -i define_case_chain.kyv -a bmc
reset
set counter_examples 0
set bmc_length 5
tesk_check_refinement -i define_case_chain_clock.kyv -a bmc
reset
set counter_examples 0
set tesk_discrete_time 1
tesk_check_refinement -i define_case_chain.kyv -a bdd
tesk_check_validation_prop -a bdd
reset
set counter_examples 0
set tesk_discrete_time 1
tesk_check_refinement -i define_case_chain.kyv -a ic3
tesk_check_validation_prop -a ic3
reset
set counter_examples 0
set bmc_length 5
set tesk_discrete_time 1
tesk_check_refinement -i define_case_chain.kyv -a bmc
reset
set counter_examples 0
set bmc_length 5
set tesk_discrete_time 0
set tesk_timed 1
tesk_check_refinement -i define_case_chain.kyv -a bmc
tesk_check_validation_prop -a bmc
reset
set counter_examples 0
set tesk_discrete_time 0
set tesk_timed 1
tesk_check_refinement -i define_case_chain_clock.kyv -a ic3
quit
