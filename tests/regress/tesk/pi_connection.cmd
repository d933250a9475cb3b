# pi in a connection. The consistency that IC3 finds in discrete time
# stands though the solver gives no model with pi in it (it was an
# internal error); in hybrid time the check ends, inconclusive. A
# refinement refuted only by pi's own value ends inconclusive (bounded) in
# both time domains, where IC3 narrowed pi's bounds for ever.
set tesk_discrete_time 1
tesk_check_consistency -i pi_connection_max.kyv -j
reset
set tesk_discrete_time 0
tesk_check_consistency -i pi_connection_max.kyv -j
reset
set counter_examples 0
set tesk_discrete_time 1
tesk_check_refinement -i pi_connection_plus.kyv -a ic3
reset
set counter_examples 0
set tesk_discrete_time 0
tesk_check_refinement -i pi_connection_plus.kyv -a ic3
quit
