# Behaviour variables of a composite read by its connection, over the whole
# architecture in each time domain; elements of an array one per component
# and over the whole architecture.
set counter_examples 0
set tesk_discrete_time
tesk_check_refinement -i behaviour_vars.kyv -w
reset
unset tesk_discrete_time
tesk_check_refinement -i behaviour_vars.kyv -w
reset
tesk_check_refinement -i behaviour_vars_array.kyv
reset
tesk_check_refinement -i behaviour_vars_array.kyv -w
quit
