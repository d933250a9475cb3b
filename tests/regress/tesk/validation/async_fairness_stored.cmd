# An obligation proved under stuttering fairness is kept in the property
# store with that fairness: no trace refutes it, not even a witness in which
# p stutters for ever. Without fairness the same obligation fails and that
# witness refutes it. The witness is found before the fairness is set: a
# validation question under the fairness has none.
tesk_check_refinement -i async_events.kyv -s
tesk_check_validation_prop -P starve -s
tesk_check_ltlspec_on_trace -P system.live_imp -l 1 2
reset
tesk_check_validation_prop -i async_events.kyv -P starve -s
set tesk_async_fairness 1
tesk_check_refinement -s
tesk_check_ltlspec_on_trace -P system.live_imp -l 1 1
quit
