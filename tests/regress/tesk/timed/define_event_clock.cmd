# Event clocks reached through defines, in the constraint and in a
# property, are translated as written ones are: the constraint makes events
# recur at most 2 apart, so they do not stop and need not come within 1,
# and runs whose events stay close exist. The verdicts are what is checked:
# no traces. Timed time, then hybrid time.
set counter_examples 0
tesk_check_validation_prop -i define_event_clock.kyv -s
reset
unset tesk_timed
tesk_check_validation_prop -i define_event_clock.kyv -s
quit
