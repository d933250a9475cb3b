# Defines holding event clocks, one through another and neither used, leave
# the timed model checkable with counterexamples on: events recur at most 2
# apart, so they never stop but need not come within 1. The verdict lines
# are what is checked; the counterexample's values are not written.
tesk_check_validation_prop -i define_event_clock_trace.kyv -s
quit
