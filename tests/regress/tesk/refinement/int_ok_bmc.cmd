tesk_check_refinement -i int_ok.kyv -a bmc -k 10
quit
