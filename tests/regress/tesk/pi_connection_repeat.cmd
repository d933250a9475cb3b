# A bounded check over pi answers alike however often it runs in a
# session: the solver finds that a + pi differs from a for the real pi and
# shows no counterexample, since no rational value of pi makes one (the
# values it printed broke the connection itself). Once it stopped unknown
# at first and refuted the refinement only when run again.
set tesk_discrete_time 1
tesk_check_refinement -i pi_connection_plus.kyv -a bmc -k 3
tesk_check_refinement -i pi_connection_plus.kyv -a bmc -k 3
reset
set tesk_discrete_time 1
tesk_check_refinement -i pi_connection_plus.kyv -a bmc -k 3
quit
