tesk_check_refinement -i relay.kyv -a bmc
quit
