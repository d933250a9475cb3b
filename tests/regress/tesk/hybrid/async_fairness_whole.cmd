# Stuttering fairness over the whole architecture in hybrid time adds
# nothing to what time progress already gives, and must not stop the check.
set counter_examples 0
tesk_check_refinement -i async_array.kyv -w
reset
set counter_examples 0
set tesk_async_fairness 1
tesk_check_refinement -i async_array.kyv -w
reset
set counter_examples 0
set tesk_async_fairness 1
tesk_check_refinement -i async_array.kyv
quit
