tesk_check_refinement -i past.kyv -a bmc -k 5
quit
