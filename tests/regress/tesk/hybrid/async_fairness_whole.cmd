# Stuttering fairness over the whole architecture in hybrid time adds
# nothing to what time progress already gives, and must not stop the check.
# The pulses' contracts have runs (consistency first), so the verdicts are
# not vacuous. Options outlive "reset": the checks without fairness come
# first, and the last two are the discrete twin, which fails without the
# fairness and holds with it.
set counter_examples 0
set bmc_length 30
tesk_check_consistency -i async_array.kyv
reset
tesk_check_refinement -i async_array.kyv -w
reset
tesk_check_refinement -i async_array.kyv
reset
set tesk_async_fairness 1
tesk_check_refinement -i async_array.kyv -w
reset
tesk_check_refinement -i async_array.kyv
reset
unset tesk_async_fairness
set tesk_discrete_time 1
tesk_check_refinement -i async_array.kyv
reset
set tesk_async_fairness 1
tesk_check_refinement -i async_array.kyv
quit
