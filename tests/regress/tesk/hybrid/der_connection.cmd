set counter_examples 0
tesk_check_refinement -i der_connection.kyv
reset
tesk_check_refinement -i der_connection.kyv -a bmc
quit
