# Event clocks reached through interface defines, in the contracts a
# refinement and a consistency check ask, give the verdicts of the same
# specification with the defines written out (the _hand twin), known by
# construction: time_until(i) <= 1 refines time_until(e) <= 2 and <= 3 does
# not; a time_since(i) <= 1 that comes refines time_since(e) <= 2. With
# counterexamples on, the consistency witnesses are built over a model that
# the defines holding clocks stay out of; the refuted contract is left out
# there, its counterexample's values are not written.
set bmc_length 30
set counter_examples 0
tesk_check_refinement -i define_event_clock_refinement.kyv
tesk_check_consistency
reset
set bmc_length 30
set counter_examples 0
tesk_check_refinement -i define_event_clock_refinement_hand.kyv
tesk_check_consistency
reset
set bmc_length 30
tesk_check_refinement -i define_event_clock_refinement.kyv -C c
tesk_check_consistency
reset
set bmc_length 30
tesk_check_refinement -i define_event_clock_refinement_hand.kyv -C c
tesk_check_consistency
quit
