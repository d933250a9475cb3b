# An event clock in a connection: in hybrid time the input it drives
# follows the clock, in the component's context and on the whole
# architecture (the verdicts are known by construction); timed models give
# event clocks meaning in properties only, so timed time refuses it.
set counter_examples 0
tesk_check_validation_prop -i connection_event_clock.kyv -s
reset
tesk_check_validation_prop -i connection_event_clock.kyv -s -w
reset
set tesk_timed
tesk_check_validation_prop -i connection_event_clock.kyv -s
quit
