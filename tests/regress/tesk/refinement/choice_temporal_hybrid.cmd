# In hybrid time the X of a choice's condition holds in discrete steps only,
# as every X does: the sum of held exceeds k only if no time passes, so held
# is NOT OK; the others keep their discrete-time verdicts.
set counter_examples 0
tesk_check_refinement -i choice_temporal.kyv
quit
