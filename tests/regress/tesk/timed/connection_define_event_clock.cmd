# An event clock reaching a connection through defines is the clock written
# there (timed/connection_event_clock): in hybrid time the input it drives
# follows the clock, with the same verdicts, known by construction; timed
# time refuses it as it refuses the written clock.
set counter_examples 0
tesk_check_validation_prop -i connection_define_event_clock.kyv -s
reset
tesk_check_validation_prop -i connection_define_event_clock.kyv -s -w
reset
tesk_check_refinement -i connection_define_event_clock.kyv
reset
set tesk_timed
tesk_check_validation_prop -i connection_define_event_clock.kyv -s
quit
