# Behaviour variables of a composite read by its connection, over the whole
# architecture in each time domain.
set counter_examples 0
set tesk_discrete_time
tesk_check_refinement -i behaviour_vars.kyv -w
reset
unset tesk_discrete_time
tesk_check_refinement -i behaviour_vars.kyv -w
quit
