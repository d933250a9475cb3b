# Timed cores of a question whose event clock a define holds: the engine
# finds the core alone, in the component's context and on the whole
# architecture (counterexamples on: defines holding clocks stay out of the
# model). The proofs get room on every build.
set bmc_length 30
tesk_check_validation_prop -i event_clock_define_cores.kyv -u
reset
set bmc_length 30
tesk_check_validation_prop -i event_clock_define_cores.kyv -u -w
quit
