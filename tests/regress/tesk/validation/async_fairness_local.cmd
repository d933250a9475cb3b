# Under stuttering fairness every subcomponent eventually moves, and each
# of p's moves eventually emits p.e: "fair" holds and "starve" has no
# witness, in the component as over the architecture (options outlive
# "reset"). Without fairness p may stutter for ever, and both answers turn
# (see async_events). The fairness holds in the consistency check too:
# "both" stays consistent.
set counter_examples 0
set tesk_async_fairness 1
tesk_check_validation_prop -i async_events.kyv -P fair
tesk_check_validation_prop -P starve
tesk_check_validation_prop -P both
reset
tesk_check_validation_prop -i async_events.kyv -P fair -w
tesk_check_validation_prop -P starve -w
quit
