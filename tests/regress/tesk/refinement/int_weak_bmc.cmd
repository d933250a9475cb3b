tesk_check_refinement -i int_weak.kyv -a bmc -k 10
quit
