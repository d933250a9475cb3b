# Refinement and consistency checks over a chain of forty defines, each
# naming the previous one twice, answer at once with every engine, in
# hybrid, discrete and timed time: the flattening and the walks after it
# (the tableau, the rewritings, the dependencies, the event-clock and next
# checks, and in timed time the search for defines that read the time, the
# constants that bound it and the variables that may diverge) visit each
# shared node once, where they used to follow every path (sixteen defines
# took seconds, forty would not end; timed, twenty-four took 5 s). The verdicts are
# known by construction (see the fixture): "holds" is valid, "fails" is not,
# and the two guarantees are consistent; the bounded engine finds no
# refutation of "holds" within its bound.
set counter_examples 0
set bmc_length 5
tesk_check_refinement -i define_chain_checks.kyv -a ic3
tesk_check_validation_prop -a ic3
reset
set counter_examples 0
set bmc_length 5
tesk_check_refinement -i define_chain_checks.kyv -a bmc
reset
set counter_examples 0
set bmc_length 5
tesk_check_refinement -i define_chain_clock.kyv -a bmc
reset
set counter_examples 0
set tesk_discrete_time 1
tesk_check_refinement -i define_chain_checks.kyv -a bdd
tesk_check_validation_prop -a bdd
reset
set counter_examples 0
set tesk_discrete_time 1
tesk_check_refinement -i define_chain_checks.kyv -a ic3
reset
set counter_examples 0
set bmc_length 5
set tesk_discrete_time 1
tesk_check_refinement -i define_chain_checks.kyv -a bmc
reset
set counter_examples 0
set bmc_length 5
set tesk_discrete_time 0
set tesk_timed 1
tesk_check_refinement -i define_chain_checks.kyv -a bmc
tesk_check_validation_prop -a bmc
reset
set counter_examples 0
set tesk_discrete_time 0
set tesk_timed 1
tesk_check_refinement -i define_chain_clock.kyv -a ic3
quit
