tesk_check_refinement -i relay_slow.kyv -a bmc
quit
