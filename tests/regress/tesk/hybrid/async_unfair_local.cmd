# Without stuttering fairness the verdicts of async_fairness_local stay:
# the stutter event, as every event, is false while time elapses, so p
# takes a step of its own at every time elapse, and time elapses infinitely
# often in every run. A p that never takes a discrete step emits nothing,
# against its guarantee: "fair" holds and "starve" has no witness, in the
# component as over the architecture. In discrete time p may stutter for
# ever instead, and both answers turn (see the validation area's
# async_events).
set counter_examples 0
set bmc_length 30
tesk_check_validation_prop -i async_events.kyv -P fair
tesk_check_validation_prop -P starve
reset
tesk_check_validation_prop -i async_events.kyv -P fair -w
tesk_check_validation_prop -P starve -w
quit
