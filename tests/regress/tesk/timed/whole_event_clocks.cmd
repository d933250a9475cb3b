# Event clocks in contracts and validation properties on the whole
# architecture give the verdicts of the component context, which are known
# by construction; the cross-level refinement holds. Timed time, then
# hybrid time.
tesk_check_validation_prop -i whole_event_clocks.kyv -s
reset
tesk_check_validation_prop -i whole_event_clocks.kyv -w -s
tesk_check_refinement -w
reset
unset tesk_timed
tesk_check_validation_prop -i whole_event_clocks.kyv -s
reset
tesk_check_validation_prop -i whole_event_clocks.kyv -w -s
tesk_check_refinement -w
quit
