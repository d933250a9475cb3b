# Asynchronous compositions whose verdicts depend on stuttering fairness,
# each checked without and with it, locally and over the whole architecture.
set counter_examples 0
tesk_check_refinement -i async_relays.kyv
reset
tesk_check_refinement -i async_pulse.kyv
reset
tesk_check_refinement -i async_in_sync.kyv
reset
tesk_check_refinement -i async_in_async.kyv
reset
tesk_check_refinement -i async_in_async.kyv -w
reset
tesk_check_refinement -i async_array.kyv
reset
set tesk_async_fairness 1
tesk_check_refinement -i async_relays.kyv
reset
set tesk_async_fairness 1
tesk_check_refinement -i async_pulse.kyv
reset
set tesk_async_fairness 1
tesk_check_refinement -i async_in_sync.kyv
reset
set tesk_async_fairness 1
tesk_check_refinement -i async_in_async.kyv
reset
set tesk_async_fairness 1
tesk_check_refinement -i async_in_async.kyv -w
reset
set tesk_async_fairness 1
tesk_check_refinement -i async_array.kyv
quit
