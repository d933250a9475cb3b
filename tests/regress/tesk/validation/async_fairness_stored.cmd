# An obligation proved under stuttering fairness is kept in the property
# store with that fairness: no trace refutes it, not even a witness in which
# p stutters for ever (found by a question that assumes no fairness). Without
# fairness the same obligation fails and that witness refutes it.
tesk_check_refinement -i async_events.kyv -s
tesk_check_validation_prop -P starve -s
tesk_check_ltlspec_on_trace -P system.live_imp -l 1 2
reset
set tesk_async_fairness 1
tesk_check_refinement -i async_events.kyv -s
tesk_check_validation_prop -P starve -s
tesk_check_ltlspec_on_trace -P system.live_imp -l 1 1
quit
